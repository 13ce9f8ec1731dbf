/*
 * Keyboard port numbers, interrupt line and scan-code bits.
 */
#pragma once
#include <cstdint>

namespace prism::platform {
inline constexpr std::uint16_t kKeyboardData = 0x60;
// Must directly follow kKeyboardData: the machine claims both as one two-port range.
inline constexpr std::uint16_t kKeyboardPortB = 0x61;  // system control port B
inline constexpr std::uint16_t kKeyboardStatus = 0x64;
inline constexpr std::uint8_t kPortBKeyboardAcknowledge = 0x80;
inline constexpr int kKeyboardIrq = 1;
inline constexpr std::uint8_t kScanEscape = 0x01;
// Escape released is 0x01 | 0x80 = 0x81.
inline constexpr std::uint8_t kScanBreakBit = 0x80;
}  // namespace prism::platform
