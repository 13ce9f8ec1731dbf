#pragma once
// Host keys as the PC keyboard sends them: scan code set 1, which the
// keyboard controller passes on. Hosts name keys by their USB HID usage ID
// (SDL's scancodes are exactly these), so the table needs no SDL.

#include <array>
#include <cstdint>

#include "platform/keyboard_ports.h"

namespace prism::host {

inline constexpr std::uint8_t kScanExtendedPrefix = 0xE0;

struct PcKey {
  // The make code; 0 when the PC keyboard has no such key.
  std::uint8_t code = 0;
  // Sent after an E0h prefix (the grey keys, the right-hand modifiers).
  bool extended = false;
};

PcKey PcKeyForUsbUsage(std::uint16_t usage);

// The bytes one press (make) or release (break) of key sends, in order;
// returns how many of out are used (0 for no key).
int PcKeyBytes(PcKey key, bool released, std::array<std::uint8_t, 2>& out);

}  // namespace prism::host
