#pragma once
// The keyboard controller: scan codes from the host queue up, one byte at a
// time sits in the data port with IRQ 1 raised, and the next follows once
// the byte has been read.

#include <cstdint>
#include <deque>

#include "platform/port_bus.h"

namespace prism::platform {

class InterruptControllers;

class KeyboardController : public PortDevice {
 public:
  explicit KeyboardController(InterruptControllers& pic) : pic_(pic) {}

  // A make or break code from the keyboard (bit 7 set on release).
  void Receive(std::uint8_t scan_code);

  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  std::uint8_t port_b() const { return port_b_; }
  std::uint32_t acknowledges() const { return acknowledges_; }

 private:
  void LoadNext();

  // The real keyboard buffers 16 codes; what comes beyond is lost.
  static constexpr std::size_t kQueueLimit = 16;

  InterruptControllers& pic_;
  std::deque<std::uint8_t> queue_;
  std::uint8_t data_ = 0;
  bool output_full_ = false;
  std::uint8_t port_b_ = 0;
  std::uint32_t acknowledges_ = 0;
};

}  // namespace prism::platform
