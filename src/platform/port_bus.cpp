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

void Out8(std::uint16_t port, std::uint8_t value) {
  Machine& machine = TheMachine();
  {
    MachineLock lock(machine);
    machine.Ports().Write(port, value);
  }
  machine.RunForegroundWork();
}

void Out16(std::uint16_t port, std::uint16_t value) {
  Machine& machine = TheMachine();
  {
    MachineLock lock(machine);
    machine.Ports().Write(port, static_cast<std::uint8_t>(value & 0xFF));
    machine.Ports().Write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  }
  machine.RunForegroundWork();
}

std::uint8_t In8(std::uint16_t port) {
  Machine& machine = TheMachine();
  MachineLock lock(machine);
  return machine.Ports().Read(port);
}

std::uint16_t In16(std::uint16_t port) {
  Machine& machine = TheMachine();
  MachineLock lock(machine);
  const std::uint8_t low = machine.Ports().Read(port);
  const std::uint8_t high = machine.Ports().Read(static_cast<std::uint16_t>(port + 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace prism::platform
