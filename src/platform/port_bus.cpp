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

void PortBus::WriteWord(std::uint16_t port, std::uint16_t value) {
  const auto next = static_cast<std::uint16_t>(port + 1);
  if (PortDevice* owner = owners_[port]; owner != nullptr && owner == owners_[next]) {
    owner->WriteWord(port, value);
    return;
  }
  Write(port, static_cast<std::uint8_t>(value & 0xFF));
  Write(next, static_cast<std::uint8_t>(value >> 8));
}

// An access from a handler or a cli section finds the lock already held by
// its own thread: taking it once more would only count one deeper, and the
// follow-up work waits for the thread's outermost access anyway. The tick
// interrupt makes nearly all of the player's accesses this way, a few
// hundred a tick, so that way is kept to a load, a test and the device's
// own call; the foreground's accesses take the lock in functions of their
// own.

namespace {

[[gnu::noinline]] void LockedOut8(Machine& machine, std::uint16_t port, std::uint8_t value) {
  {
    MachineLock lock(machine);
    machine.Ports().Write(port, value);
  }
  machine.RunForegroundWork();
}

[[gnu::noinline]] void LockedOut16(Machine& machine, std::uint16_t port, std::uint16_t value) {
  {
    MachineLock lock(machine);
    machine.Ports().WriteWord(port, value);
  }
  machine.RunForegroundWork();
}

[[gnu::noinline]] std::uint8_t LockedIn8(Machine& machine, std::uint16_t port) {
  MachineLock lock(machine);
  return machine.Ports().Read(port);
}

std::uint16_t ReadWord(PortBus& ports, std::uint16_t port) {
  const std::uint8_t low = ports.Read(port);
  const std::uint8_t high = ports.Read(static_cast<std::uint16_t>(port + 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace

void Out8(std::uint16_t port, std::uint8_t value) {
  Machine& machine = TheMachine();
  if (!MachineLock::HeldByThisThread()) return LockedOut8(machine, port, value);
  machine.Ports().Write(port, value);
}

void Out16(std::uint16_t port, std::uint16_t value) {
  Machine& machine = TheMachine();
  if (!MachineLock::HeldByThisThread()) return LockedOut16(machine, port, value);
  machine.Ports().WriteWord(port, value);
}

std::uint8_t In8(std::uint16_t port) {
  Machine& machine = TheMachine();
  if (!MachineLock::HeldByThisThread()) return LockedIn8(machine, port);
  return machine.Ports().Read(port);
}

std::uint16_t In16(std::uint16_t port) {
  Machine& machine = TheMachine();
  if (MachineLock::HeldByThisThread()) return ReadWord(machine.Ports(), port);
  MachineLock lock(machine);
  return ReadWord(machine.Ports(), port);
}

}  // namespace prism::platform
