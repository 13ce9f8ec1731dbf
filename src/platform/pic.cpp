#include "platform/pic.h"

#include <bit>

#include "platform/pic_ports.h"

namespace prism::platform {

std::optional<int> Pic8259::Pending() const {
  const auto ready = static_cast<std::uint8_t>(irr_ & ~imr_);
  // A line in service blocks itself and every line of lower priority (a
  // higher number): only the lines below the lowest bit in service can go.
  const std::uint8_t open = isr_ == 0 ? 0xFF : static_cast<std::uint8_t>((isr_ & -isr_) - 1);
  const auto candidates = static_cast<std::uint8_t>(ready & open);
  if (candidates == 0) return std::nullopt;
  return std::countr_zero(candidates);
}

void Pic8259::Acknowledge(int line) {
  const auto bit = static_cast<std::uint8_t>(1u << line);
  irr_ &= static_cast<std::uint8_t>(~bit);
  isr_ |= bit;
}

std::uint8_t Pic8259::Read(bool data_port) const {
  if (data_port) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::Write(bool data_port, std::uint8_t value) {
  if (!data_port) {
    if (value & 0x10) {
      // ICW1 starts the initialisation sequence.
      init_step_ = 1;
      expect_icw4_ = (value & 0x01) != 0;
      imr_ = 0;
      isr_ = 0;
      irr_ = 0;
      return;
    }
    if ((value & 0x18) == 0x08) {
      // OCW3: which register a read of the command port returns.
      if (value & 0x02) read_isr_ = (value & 0x01) != 0;
      return;
    }
    // OCW2.
    const int command = value >> 5;
    if (command == 1) {
      // Non-specific EOI: the highest-priority line in service, the lowest
      // bit, ends.
      isr_ &= static_cast<std::uint8_t>(isr_ - 1);
    } else if (command == 3) {
      isr_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));  // specific EOI
    }
    return;
  }
  switch (init_step_) {
    case 1:
      vector_base_ = static_cast<std::uint8_t>(value & 0xF8);
      init_step_ = 2;
      return;
    case 2:
      init_step_ = expect_icw4_ ? 3 : 0;
      return;
    case 3:
      init_step_ = 0;
      return;
    default:
      imr_ = value;  // OCW1
  }
}

InterruptControllers::InterruptControllers() : master_(kMasterVectorBase), slave_(kSlaveVectorBase) {}

std::optional<std::uint8_t> InterruptControllers::AcknowledgeRequested() {
  // Let the slave's request through the cascade line first, so that the
  // master sees it at line 2's priority.
  if (slave_.Pending()) master_.Request(kCascadeIrq);
  auto line = master_.Pending();
  if (!line) return std::nullopt;
  if (*line != kCascadeIrq) {
    master_.Acknowledge(*line);
    return static_cast<std::uint8_t>(master_.vector_base() + *line);
  }
  auto slave_line = slave_.Pending();
  master_.Acknowledge(kCascadeIrq);
  if (!slave_line) {
    // A spurious cascade request: nothing behind it any more.
    return std::nullopt;
  }
  slave_.Acknowledge(*slave_line);
  return static_cast<std::uint8_t>(slave_.vector_base() + *slave_line);
}

std::uint8_t InterruptControllers::Read(std::uint16_t port) {
  switch (port) {
    case kPicMasterCommand: return master_.Read(false);
    case kPicMasterData: return master_.Read(true);
    case kPicSlaveCommand: return slave_.Read(false);
    case kPicSlaveData: return slave_.Read(true);
    default: return 0xFF;
  }
}

void InterruptControllers::Write(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kPicMasterCommand: master_.Write(false, value); break;
    case kPicMasterData: master_.Write(true, value); break;
    case kPicSlaveCommand: slave_.Write(false, value); break;
    case kPicSlaveData: slave_.Write(true, value); break;
    default: break;
  }
}

}  // namespace prism::platform
