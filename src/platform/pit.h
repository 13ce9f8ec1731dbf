#pragma once
// Channel 0 of the interval timer: counts the 1,193,182 Hz input down from
// its divisor and raises IRQ 0 each time it reaches zero. A divisor of 0
// counts 65,536, the BIOS's 18.2 Hz.

#include <cstdint>

#include "platform/clocked_device.h"
#include "platform/port_bus.h"

namespace prism::platform {

class InterruptControllers;

class Pit : public PortDevice, public ClockedDevice {
 public:
  explicit Pit(InterruptControllers& pic);

  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;
  Ticks NextEventTime() const override { return next_irq_; }
  void RunUntil(Ticks now) override;

  // Input clocks between two IRQ 0s.
  std::uint32_t period() const { return period_; }
  std::uint64_t irq_count() const { return irq_count_; }

 private:
  void Load(std::uint16_t divisor);
  std::uint16_t CurrentCount() const;

  InterruptControllers& pic_;
  Ticks now_ = 0;
  Ticks period_start_ = 0;
  Ticks next_irq_;
  std::uint32_t period_ = 0x10000;
  std::uint64_t irq_count_ = 0;
  // Channel 0's access state: lo/hi byte order and the latch.
  std::uint8_t access_mode_ = 3;
  bool expect_high_ = false;
  std::uint8_t low_byte_ = 0;
  bool latched_ = false;
  bool latch_high_next_ = false;
  std::uint16_t latch_ = 0;
};

}  // namespace prism::platform
