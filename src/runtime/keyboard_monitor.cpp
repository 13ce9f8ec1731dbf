#include "runtime/keyboard_monitor.h"

#include "platform/dos.h"

namespace prism::runtime {

std::array<std::atomic<std::uint8_t>, 128> KeyState{};

namespace {
platform::InterruptHandler g_saved_vector = nullptr;
bool g_installed = false;
}  // namespace

void ClearKeyState() {
  for (auto& key : KeyState) key.store(0, std::memory_order_relaxed);
}

void InstallKeyboard() {
  g_saved_vector = platform::DosGetVector(kKeyboardVector);
  platform::DosSetVector(kKeyboardVector, KeyboardInterrupt);
  g_installed = true;
  // Cleared after the vector is set, so a key held down while this runs
  // reads as not pressed until its next make code.
  ClearKeyState();
}

void RestoreKeyboard() {
  if (!g_installed) return;
  platform::DosSetVector(kKeyboardVector, g_saved_vector);
  g_installed = false;
}

bool KeyboardInstalled() { return g_installed; }

}  // namespace prism::runtime
