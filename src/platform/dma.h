#pragma once
// The AT's pair of 8237 DMA controllers: channels 0-3 move bytes, channels
// 4-7 move words (channel 4 is the cascade on a real AT; here it is an
// ordinary channel). A device asserts its request line; while it is up and
// the channel is unmasked the controller moves units between conventional
// memory and the device until terminal count. No bus time passes: a
// transfer is over by the time the request (or the unmasking) that starts it
// returns, so a program that polls the status for terminal count with
// interrupts disabled sees it at once.

#include <array>
#include <cstdint>
#include <span>

#include "platform/port_bus.h"

namespace prism::platform {

class ConventionalMemory;

// The device at the other end of a channel.
class DmaDevice {
 public:
  virtual ~DmaDevice() = default;
  // One unit read from memory (a byte on channels 0-3, a word on 4-7).
  virtual void DmaReceive(std::uint16_t unit, bool wide) = 0;
  // Units read from memory one after another in the same transfer, at the
  // same machine time as the one before them: a device may take them in one
  // go. The same as receiving them one by one.
  virtual void DmaReceiveRun(std::span<const std::uint16_t> units, bool wide) {
    for (const std::uint16_t unit : units) DmaReceive(unit, wide);
  }
  // One unit to be written to memory.
  virtual std::uint16_t DmaSend(bool wide) = 0;
  // The channel reached terminal count; the request has been dropped.
  virtual void DmaTerminalCount(int channel) = 0;
};

class Dma8237 : public PortDevice {
 public:
  explicit Dma8237(ConventionalMemory& memory);

  // Both controllers and the page registers.
  void ClaimPorts(PortBus& ports);

  // The device raises (or keeps up) channel's request line; the transfer runs
  // at once if the channel is ready, else as soon as it is unmasked.
  void SetRequest(int channel, DmaDevice* device);
  void DropRequest(int channel);

  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  struct ChannelState {
    std::uint16_t base_address = 0, current_address = 0;
    std::uint16_t base_count = 0, current_count = 0;
    std::uint8_t mode = 0;
    bool masked = true;
    bool requested = false;
  };
  const ChannelState& channel(int number) const { return controllers_[number >> 2].channels[number & 3]; }
  std::uint8_t page(int number) const { return pages_[kPageIndex[number]]; }
  // Units moved since power-on, over all channels.
  std::uint64_t units_moved() const { return units_moved_; }

 private:
  struct Controller {
    std::array<ChannelState, 4> channels{};
    std::array<DmaDevice*, 4> devices{};
    std::uint8_t status = 0;   // b3-0 terminal count reached, cleared by reading
    std::uint8_t command = 0;
    std::uint8_t software_requests = 0;
    bool high_byte_next = false;  // the byte pointer flip-flop
  };
  // Page register index (port - 81h) of each channel.
  static constexpr std::array<std::uint8_t, 8> kPageIndex = {6, 2, 0, 1, 14, 10, 8, 9};

  void WriteRegister(int controller, std::uint8_t reg, std::uint8_t value);
  std::uint8_t ReadRegister(int controller, std::uint8_t reg);
  void MasterClear(Controller& controller);
  // Moves units on every ready channel until its terminal count.
  void ServeReady();
  std::uint32_t PhysicalAddress(int channel) const;

  ConventionalMemory& memory_;
  std::array<Controller, 2> controllers_{};
  std::array<std::uint8_t, 16> pages_{};  // 81h-8Fh (index 15 unused)
  std::uint64_t units_moved_ = 0;
  bool serving_ = false;
  // A run of units read from memory for the device.
  std::array<std::uint16_t, 4096> run_{};
};

}  // namespace prism::platform
