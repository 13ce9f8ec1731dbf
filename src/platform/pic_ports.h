#pragma once
#include <cstdint>

namespace prism::platform {
// The two 8259 interrupt controllers of the AT.
inline constexpr std::uint16_t kPicMasterCommand = 0x20;
inline constexpr std::uint16_t kPicMasterData = 0x21;
inline constexpr std::uint16_t kPicSlaveCommand = 0xA0;
inline constexpr std::uint16_t kPicSlaveData = 0xA1;
inline constexpr std::uint8_t kPicEndOfInterrupt = 0x20;  // OCW2: non-specific EOI
// Where the BIOS puts the two controllers' vectors.
inline constexpr std::uint8_t kMasterVectorBase = 0x08;
inline constexpr std::uint8_t kSlaveVectorBase = 0x70;
inline constexpr std::uint8_t kCascadeIrq = 2;
}  // namespace prism::platform
