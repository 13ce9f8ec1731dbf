// Runs in interrupt context (IRQ 1, vector 9): no allocation, no blocking,
// no host calls; only port I/O and single-byte stores.

#include "platform/interrupts.h"
#include "platform/keyboard_ports.h"
#include "platform/pic_ports.h"
#include "platform/port_bus.h"
#include "runtime/keyboard_monitor.h"

namespace prism::runtime {

void KeyboardInterrupt() {
  const std::uint8_t code = platform::In8(platform::kKeyboardData);
  // No handling of the E0h/E1h prefixes: they land as releases of entries
  // 60h and 61h, and an extended key shares the entry of its plain twin.
  const std::uint8_t index = code & 0x7F;
  const std::uint8_t state = (code & platform::kScanBreakBit) ? 0 : 1;
  KeyState[index].store(state, std::memory_order_relaxed);

  // Acknowledge the byte at the keyboard interface: pulse bit 7 of port B.
  const std::uint8_t port_b = platform::In8(platform::kKeyboardPortB);
  platform::Out8(platform::kKeyboardPortB, port_b | platform::kPortBKeyboardAcknowledge);
  platform::Out8(platform::kKeyboardPortB, port_b);

  // The previous handler is never chained to.
  platform::DisableInterrupts();
  platform::Out8(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
  platform::EnableInterrupts();
}

}  // namespace prism::runtime
