#include "platform/port_bus.h"

#include <algorithm>

#include "platform/machine.h"

namespace prism::platform {

PortBus::PortBus() : owners_(MakeZeroedArray<PortDevice*>(kPortCount)) {}

void PortBus::Claim(std::uint16_t first, std::uint16_t count, PortDevice* device) {
  for (std::uint32_t port = first; port < std::uint32_t{first} + count && port < 0x10000; ++port) {
    owners_[port] = device;
  }
}

void PortBus::Release(PortDevice* device) { std::replace(owners_.get(), owners_.get() + kPortCount, device, static_cast<PortDevice*>(nullptr)); }

std::uint8_t PortBus::Read(std::uint16_t port) {
  PortDevice* owner = owners_[port];
  return owner != nullptr ? owner->Read(port) : 0xFF;
}

void PortBus::Write(std::uint16_t port, std::uint8_t value) {
  if (PortDevice* owner = owners_[port]) owner->Write(port, value);
}

// An access from a handler or a cli section finds the lock already held by
// its own thread: taking it once more would only count one deeper, and the
// follow-up work waits for the thread's outermost access anyway. The tick
// interrupt makes nearly all of the player's accesses this way, a few
// hundred a tick.

void Out8(std::uint16_t port, std::uint8_t value) {
  Machine& machine = TheMachine();
  if (MachineLock::HeldByThisThread()) {
    machine.Ports().Write(port, value);
    return;
  }
  {
    MachineLock lock(machine);
    machine.Ports().Write(port, value);
  }
  machine.RunForegroundWork();
}

void Out16(std::uint16_t port, std::uint16_t value) {
  Machine& machine = TheMachine();
  const auto write_both = [&] {
    machine.Ports().Write(port, static_cast<std::uint8_t>(value & 0xFF));
    machine.Ports().Write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  };
  if (MachineLock::HeldByThisThread()) {
    write_both();
    return;
  }
  {
    MachineLock lock(machine);
    write_both();
  }
  machine.RunForegroundWork();
}

std::uint8_t In8(std::uint16_t port) {
  Machine& machine = TheMachine();
  if (MachineLock::HeldByThisThread()) return machine.Ports().Read(port);
  MachineLock lock(machine);
  return machine.Ports().Read(port);
}

std::uint16_t In16(std::uint16_t port) {
  Machine& machine = TheMachine();
  const auto read_both = [&] {
    const std::uint8_t low = machine.Ports().Read(port);
    const std::uint8_t high = machine.Ports().Read(static_cast<std::uint16_t>(port + 1));
    return static_cast<std::uint16_t>(low | (high << 8));
  };
  if (MachineLock::HeldByThisThread()) return read_both();
  MachineLock lock(machine);
  return read_both();
}

}  // namespace prism::platform
