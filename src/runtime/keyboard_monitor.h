#pragma once
// The show's own keyboard handler: it keeps a table of which keys are down
// and nothing else, so while it is installed no key reaches the BIOS.

#include <array>
#include <atomic>
#include <cstdint>

namespace prism::runtime {

inline constexpr std::uint8_t kScanCodeEscape = 0x01;
inline constexpr std::uint8_t kKeyboardVector = 0x09;

// 128 flags indexed by the low seven bits of the scan code: 1 after a make
// code, 0 after a break code or since the table was cleared. The handler
// writes single bytes; the foreground reads them without locking.
extern std::array<std::atomic<std::uint8_t>, 128> KeyState;

void ClearKeyState();
// Saves vector 9, points it at KeyboardInterrupt, then clears KeyState.
void InstallKeyboard();
// Points vector 9 back at the saved handler. Only after InstallKeyboard.
void RestoreKeyboard();
bool KeyboardInstalled();

// The interrupt service routine; never called by program code.
void KeyboardInterrupt();

}  // namespace prism::runtime
