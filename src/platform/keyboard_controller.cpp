/*
 * Passes scan codes from a bounded queue through a one-byte data register; loading a code raises
 * the IRQ, and reading the data port frees the register for the next.
 */
#include "platform/keyboard_controller.h"

#include "platform/keyboard_ports.h"
#include "platform/pic.h"

namespace prism::platform {

void KeyboardController::Receive(std::uint8_t scan_code) {
  // The byte in data_ is not counted, so 17 codes can be pending before one is dropped.
  if (queue_.size() >= kQueueLimit) return;
  queue_.push_back(scan_code);
  if (!output_full_) LoadNext();
}

void KeyboardController::LoadNext() {
  if (queue_.empty()) return;
  data_ = queue_.front();
  queue_.pop_front();
  output_full_ = true;
  pic_.RaiseIrq(kKeyboardIrq);
}

std::uint8_t KeyboardController::Read(std::uint16_t port) {
  switch (port) {
    case kKeyboardData: {
      // Saved first, because LoadNext may overwrite data_; with nothing queued, another read
      // returns the same byte.
      const std::uint8_t value = data_;
      output_full_ = false;
      LoadNext();
      return value;
    }
    case kKeyboardPortB: return port_b_;
    case kKeyboardStatus: return output_full_ ? 0x01 : 0x00;
    default: return 0xFF;
  }
}

void KeyboardController::Write(std::uint16_t port, std::uint8_t value) {
  if (port != kKeyboardPortB) return;
  // Pulsing bit 7 is the XT-style acknowledge that handlers still send.
  if ((value & kPortBKeyboardAcknowledge) && !(port_b_ & kPortBKeyboardAcknowledge)) ++acknowledges_;
  // Stored after the edge test, so bit 7 held high counts once.
  port_b_ = value;
}

}  // namespace prism::platform
