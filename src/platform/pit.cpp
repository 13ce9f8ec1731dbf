/*
 * Channel 0 of the PC's interval timer, worked out from machine time instead of being ticked. Port
 * writes set the period, RunUntil raises the timer IRQ as periods end, and reads derive the count.
 * Loads and reads use the time last passed to RunUntil.
 */
#include "platform/pit.h"

#include "platform/pic.h"
#include "platform/pit_ports.h"

namespace prism::platform {

Pit::Pit(InterruptControllers& pic) : pic_(pic), next_irq_(0x10000) {}

void Pit::Load(std::uint16_t divisor) {
  // The count starts over as soon as it has been written whole.
  period_ = divisor == 0 ? 0x10000u : divisor;
  period_start_ = now_;
  next_irq_ = now_ + period_;
}

std::uint16_t Pit::CurrentCount() const {
  const Ticks elapsed = (now_ - period_start_) % period_;
  // Counts down: 30 ticks into a period of 100 reads 70. A full period of 0x10000 reads as 0.
  return static_cast<std::uint16_t>((period_ - elapsed) & 0xFFFF);
}

void Pit::RunUntil(Ticks now) {
  now_ = now;
  while (next_irq_ <= now_) {
    pic_.RaiseIrq(kTimerIrq);
    ++irq_count_;
    // Starting from the due time, not now_, keeps late calls from shifting later interrupts.
    period_start_ = next_irq_;
    next_irq_ += period_;
  }
}

std::uint8_t Pit::Read(std::uint16_t port) {
  if (port != kPitChannel0) return 0xFF;
  const std::uint16_t count = latched_ ? latch_ : CurrentCount();
  if (access_mode_ == 1) {
    latched_ = false;
    return static_cast<std::uint8_t>(count & 0xFF);
  }
  if (access_mode_ == 2) {
    latched_ = false;
    return static_cast<std::uint8_t>(count >> 8);
  }
  const bool high = latch_high_next_;
  latch_high_next_ = !latch_high_next_;
  // A latched count must survive the low-byte read so both halves belong to one moment.
  if (high) latched_ = false;
  return high ? static_cast<std::uint8_t>(count >> 8) : static_cast<std::uint8_t>(count & 0xFF);
}

void Pit::Write(std::uint16_t port, std::uint8_t value) {
  if (port == kPitControl) {
    if ((value >> 6) != 0) return;  // only channel 0 is wired to anything here
    const std::uint8_t access = (value >> 4) & 3;
    if (access == 0) {
      latch_ = CurrentCount();
      latched_ = true;
      latch_high_next_ = false;
      return;
    }
    access_mode_ = access;
    expect_high_ = false;
    latch_high_next_ = false;
    return;
  }
  if (port != kPitChannel0) return;
  switch (access_mode_) {
    case 1: Load(value); break;
    case 2: Load(static_cast<std::uint16_t>(value << 8)); break;
    default:
      if (!expect_high_) {
        low_byte_ = value;
        expect_high_ = true;
      } else {
        expect_high_ = false;
        // The old period runs on until this second byte arrives.
        Load(static_cast<std::uint16_t>(low_byte_ | (value << 8)));
      }
  }
}

}  // namespace prism::platform
