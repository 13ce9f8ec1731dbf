#pragma once
// The I/O port space. Each emulated device claims its ports; a port that no
// device claims reads FFh and ignores writes, so a wrong card address can
// never reach anything.

#include <cstdint>

#include "platform/zeroed_memory.h"

namespace prism::platform {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t Read(std::uint16_t port) = 0;
  virtual void Write(std::uint16_t port, std::uint8_t value) = 0;
  // A 16-bit OUT to two ports of this device: the low byte to port, then
  // the high byte to port + 1. A device may take the pair in one go where
  // it ends the same as the two writes.
  virtual void WriteWord(std::uint16_t port, std::uint16_t value) {
    Write(port, static_cast<std::uint8_t>(value & 0xFF));
    Write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  }
};

inline constexpr std::uint32_t kPortCount = 0x10000;

class PortBus {
 public:
  PortBus();
  void Claim(std::uint16_t first, std::uint16_t count, PortDevice* device);
  void Release(PortDevice* device);

  std::uint8_t Read(std::uint16_t port);
  void Write(std::uint16_t port, std::uint8_t value);
  // Low byte to port, high byte to port + 1.
  void WriteWord(std::uint16_t port, std::uint16_t value);

 private:
  ZeroedArray<PortDevice*> owners_;  // one entry per port
};

// The CPU's IN and OUT instructions. Each access holds the machine lock, so a
// device never sees a port access from two threads at once.
void Out8(std::uint16_t port, std::uint8_t value);
// A 16-bit OUT writes the low byte to port and the high byte to port + 1: the
// index/data pairs of the VGA are written this way.
void Out16(std::uint16_t port, std::uint16_t value);
std::uint8_t In8(std::uint16_t port);
std::uint16_t In16(std::uint16_t port);

}  // namespace prism::platform
