/*
 * Takes ports over from a device for the tap's lifetime and records, in order, what is done to
 * them. The bus calls Read and Write, which append to the trace; the counting and decoding methods
 * work from that trace alone and compare ports relative to the base. The bus is given the tap's
 * address, so a tap has to stay where it was built.
 */
#include "port_tap.h"

#include "platform/gf1.h"
#include "platform/machine.h"
#include "player/card_ports.h"

namespace prism::player::testing {

PortTap::PortTap(std::uint16_t base, platform::PortDevice* target,
                 std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> ranges)
    : base_(base), target_(target), ranges_(ranges) {
  for (const auto& [first, count] : ranges_) platform::TheMachine().Ports().Claim(first, count, this);
}

PortTap::~PortTap() {
  // A tap may outlive the machine, and there is then no bus to give the ports back to.
  if (!platform::MachineIsRunning()) return;
  platform::PortBus& ports = platform::TheMachine().Ports();
  // The ports go back to the device they were taken from.
  ports.Release(this);
  // Without a target the ports simply stay released.
  if (target_ != nullptr) {
    for (const auto& [first, count] : ranges_) ports.Claim(first, count, target_);
  }
}

std::uint8_t PortTap::Read(std::uint16_t port) {
  // The device answers first, because the trace has to hold the value it returned.
  const std::uint8_t value = target_ != nullptr ? target_->Read(port) : 0xFF;
  trace_.push_back({static_cast<std::uint16_t>(port - base_), value, false});
  return value;
}

void PortTap::Write(std::uint16_t port, std::uint8_t value) {
  trace_.push_back({static_cast<std::uint16_t>(port - base_), value, true});
  if (target_ != nullptr) target_->Write(port, value);
}

std::vector<PortAccess> PortTap::Writes() const {
  std::vector<PortAccess> writes;
  for (const PortAccess& access : trace_) {
    if (access.write) writes.push_back(access);
  }
  return writes;
}

std::size_t PortTap::CountWrites(std::uint16_t relative_port) const {
  std::size_t n = 0;
  for (const PortAccess& access : trace_) n += (access.write && access.port == relative_port) ? 1 : 0;
  return n;
}

std::size_t PortTap::CountReads(std::uint16_t relative_port) const {
  std::size_t n = 0;
  for (const PortAccess& access : trace_) n += (!access.write && access.port == relative_port) ? 1 : 0;
  return n;
}

// Replays the trace as a small state machine. Voice 5, register 0Ah, low 34h, high 12h gives {5,
// 0Ah, 1234h, wide}; without the low byte the same high write gives 12h, not wide. A low byte
// alone gives nothing, and voice and register count as 0 until a select is seen.
std::vector<RegisterWrite> PortTap::RegisterWrites() const {
  std::vector<RegisterWrite> writes;
  std::uint8_t voice = 0;
  std::uint8_t reg = 0;
  bool low_pending = false;
  std::uint8_t low = 0;
  for (const PortAccess& access : trace_) {
    if (!access.write) {
      // A read between the two halves drops the waiting low byte.
      low_pending = false;
      continue;
    }
    if (access.port == kGf1VoiceSelect) {
      voice = access.value;
    } else if (access.port == kGf1RegisterSelect) {
      reg = access.value;
      low_pending = false;
    } else if (access.port == kGf1DataLow) {
      low = access.value;
      low_pending = true;
    } else if (access.port == kGf1DataHigh) {
      if (low_pending) {
        writes.push_back({voice, reg, static_cast<std::uint16_t>(low | (access.value << 8)), true});
      } else {
        writes.push_back({voice, reg, access.value, false});
      }
      low_pending = false;
    }
  }
  return writes;
}

PortTap TapCard(std::uint16_t base) {
  platform::Machine& machine = platform::TheMachine();
  platform::PortDevice* card = nullptr;
  // A card at another base is not tapped; the tap then answers FFh itself.
  if (platform::Gf1* gf1 = machine.Card(); gf1 != nullptr && gf1->config().base_port == base) card = gf1;
  // For base 220h this claims 220h, 226h, 228h to 22Bh, 22Fh, 322h to 325h and 327h. The result is
  // built directly in the caller's object, which keeps the claimed address valid.
  return PortTap(base, card,
                 {{base, 1},
                  {static_cast<std::uint16_t>(base + 0x006), 1},
                  {static_cast<std::uint16_t>(base + 0x008), 4},
                  {static_cast<std::uint16_t>(base + 0x00F), 1},
                  {static_cast<std::uint16_t>(base + 0x102), 4},
                  {static_cast<std::uint16_t>(base + 0x107), 1}});
}

PortTap TapDmaController() {
  // With base 0 the trace holds absolute ports.
  return PortTap(0, &platform::TheMachine().Dma(), {{0x00, 0x10}, {0x81, 0x0F}, {0xC0, 0x20}});
}

PortTap TapEveryPort() { return PortTap(0, nullptr, {{0x0000, 0xFFFF}}); }

}  // namespace prism::player::testing
