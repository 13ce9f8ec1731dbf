#pragma once
// A recording stand-in on the port bus: it claims ports, records every
// access in order and passes it on to the device that owned them (the
// emulated card or DMA controller), or answers FFh like an empty bus when
// there is none. Traces are kept relative to a base port.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/port_bus.h"

namespace prism::player::testing {

struct PortAccess {
  std::uint16_t port;  // relative to the tap's base
  std::uint8_t value;
  bool write;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// A decoded GF1 register write: the voice selected at the time, the
// register and the value (16-bit registers through 3x4/3x5, 8-bit through
// 3x5 alone).
struct RegisterWrite {
  std::uint8_t voice;
  std::uint8_t reg;
  std::uint16_t value;
  bool wide;
  friend bool operator==(const RegisterWrite&, const RegisterWrite&) = default;
};

class PortTap : public platform::PortDevice {
 public:
  // ranges: (first port, count) pairs, absolute.
  PortTap(std::uint16_t base, platform::PortDevice* target,
          std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> ranges);
  ~PortTap() override;
  PortTap(const PortTap&) = delete;
  PortTap& operator=(const PortTap&) = delete;

  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  const std::vector<PortAccess>& trace() const { return trace_; }
  void Clear() { trace_.clear(); }
  std::vector<PortAccess> Writes() const;
  std::size_t CountWrites(std::uint16_t relative_port) const;
  std::size_t CountReads(std::uint16_t relative_port) const;
  // The register writes the trace holds, decoded as the card would.
  std::vector<RegisterWrite> RegisterWrites() const;

 private:
  std::uint16_t base_;
  platform::PortDevice* target_;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges_;
  std::vector<PortAccess> trace_;
};

// Taps on the GF1 card's ports at base (passing on to the machine's card,
// when it has one at that base) and on the DMA controller's.
PortTap TapCard(std::uint16_t base);
PortTap TapDmaController();
// Every port of the bus, passing nothing on: to show that no access is made.
PortTap TapEveryPort();

}  // namespace prism::player::testing
