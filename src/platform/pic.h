#pragma once
// The 8259 pair: request, mask and in-service registers, priority by line
// number, the slave cascaded on the master's line 2, and end-of-interrupt.

#include <cstdint>
#include <optional>

#include "platform/port_bus.h"

namespace prism::platform {

class Pic8259 {
 public:
  explicit Pic8259(std::uint8_t vector_base) : vector_base_(vector_base) {}

  void Request(int line) { irr_ |= static_cast<std::uint8_t>(1u << line); }
  // The line that the controller would hand to the CPU now: requested, not
  // masked, and of higher priority than every line in service.
  std::optional<int> Pending() const;
  // The CPU's acknowledge cycle: the line moves from requested to in service.
  void Acknowledge(int line);

  std::uint8_t Read(bool data_port) const;
  void Write(bool data_port, std::uint8_t value);

  std::uint8_t vector_base() const { return vector_base_; }
  std::uint8_t mask() const { return imr_; }
  std::uint8_t in_service() const { return isr_; }
  std::uint8_t requested() const { return irr_; }

 private:
  std::uint8_t vector_base_;
  std::uint8_t irr_ = 0, isr_ = 0, imr_ = 0;
  int init_step_ = 0;          // 0 = operating; 1..3 = ICW2..ICW4 expected
  bool expect_icw4_ = false;
  bool read_isr_ = false;      // OCW3 selects IRR or ISR for command-port reads
};

class InterruptControllers : public PortDevice {
 public:
  InterruptControllers();
  void RaiseIrq(int irq) {
    if (irq < 8) {
      master_.Request(irq);
    } else {
      slave_.Request(irq - 8);
    }
  }
  // The vector of the highest-priority interrupt ready for the CPU, taken
  // into service, or nothing. Asked after every event and every handler,
  // when mostly nothing is requested at all.
  std::optional<std::uint8_t> AcknowledgeNext() {
    if ((master_.requested() | slave_.requested()) == 0) return std::nullopt;
    return AcknowledgeRequested();
  }

  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  const Pic8259& master() const { return master_; }
  const Pic8259& slave() const { return slave_; }

 private:
  std::optional<std::uint8_t> AcknowledgeRequested();

  Pic8259 master_;
  Pic8259 slave_;
};

}  // namespace prism::platform
