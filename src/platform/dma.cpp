#include "platform/dma.h"

#include <algorithm>

#include "platform/conventional_memory.h"
#include "platform/dma_ports.h"

namespace prism::platform {

namespace {

// Channels 0-3 belong to the first controller, 4-7 to the second.
constexpr int ControllerOf(int channel) { return channel >> 2; }
constexpr int LineOf(int channel) { return channel & 3; }
constexpr bool IsWide(int channel) { return channel >= 4; }

}  // namespace

Dma8237::Dma8237(ConventionalMemory& memory) : memory_(memory) {
  for (Controller& controller : controllers_) MasterClear(controller);
}

void Dma8237::ClaimPorts(PortBus& ports) {
  ports.Claim(kDma1Base, kDma1PortCount, this);
  ports.Claim(kDma2Base, kDma2PortCount, this);
  ports.Claim(kDmaPageFirst, kDmaPageCount, this);
}

void Dma8237::MasterClear(Controller& controller) {
  for (ChannelState& channel : controller.channels) channel.masked = true;
  controller.status = 0;
  controller.command = 0;
  controller.software_requests = 0;
  controller.high_byte_next = false;
}

void Dma8237::SetRequest(int channel, DmaDevice* device) {
  if (channel < 0 || channel > 7) return;
  Controller& controller = controllers_[ControllerOf(channel)];
  controller.devices[LineOf(channel)] = device;
  controller.channels[LineOf(channel)].requested = true;
  ServeReady();
}

void Dma8237::DropRequest(int channel) {
  if (channel < 0 || channel > 7) return;
  controllers_[ControllerOf(channel)].channels[LineOf(channel)].requested = false;
}

std::uint32_t Dma8237::PhysicalAddress(int channel) const {
  const ChannelState& state = this->channel(channel);
  const std::uint32_t page = this->page(channel);
  // A 16-bit channel counts words: its address is shifted one place up and
  // the page register's bit 0 is not used, so a transfer stays inside one
  // 128 KB block as an 8-bit one stays inside 64 KB.
  if (IsWide(channel)) return ((page & 0xFEu) << 16) | (std::uint32_t{state.current_address} << 1);
  return (page << 16) | state.current_address;
}

void Dma8237::ServeReady() {
  // A device that answers a terminal count with a new request is served by
  // the outer call, not by a nested one.
  if (serving_) return;
  serving_ = true;
  bool served_any = true;
  while (served_any) {
    served_any = false;
    for (int number = 0; number < 8; ++number) {
      Controller& controller = controllers_[ControllerOf(number)];
      ChannelState& state = controller.channels[LineOf(number)];
      const std::uint8_t line_bit = static_cast<std::uint8_t>(1u << LineOf(number));
      const bool software = (controller.software_requests & line_bit) != 0;
      if ((!state.requested && !software) || state.masked) continue;
      if ((controller.command & kDmaCommandDisable) != 0) continue;
      if ((state.mode & kDmaModeKind) == kDmaModeCascade) continue;
      served_any = true;

      DmaDevice* device = software ? nullptr : controller.devices[LineOf(number)];
      const bool wide = IsWide(number);
      const std::uint8_t transfer = state.mode & kDmaModeTransfer;
      std::uint8_t* bytes = memory_.Data();
      // The first unit read brings the device up to this machine time; the
      // rest may follow in runs (a device called unit by unit is slow for a
      // sample of a megabyte).
      const bool runs = device != nullptr && transfer == kDmaTransferFromMemory;
      bool first_unit = true;
      while (true) {
        if (runs && !first_unit && (state.mode & kDmaModeDecrement) == 0) {
          // Up to terminal count, the address's wrap or the buffer's end,
          // and only while every unit is in memory.
          const std::uint32_t left = std::uint32_t{state.current_count} + 1;
          const std::uint32_t to_wrap = 0x10000u - state.current_address;
          const auto count = std::min({left, to_wrap, static_cast<std::uint32_t>(run_.size())});
          const std::uint32_t linear = PhysicalAddress(number);
          if (linear + count * (wide ? 2u : 1u) <= kConventionalBytes) {
            for (std::uint32_t i = 0; i < count; ++i) {
              run_[i] = wide ? static_cast<std::uint16_t>(bytes[linear + 2 * i] | (bytes[linear + 2 * i + 1] << 8))
                             : bytes[linear + i];
            }
            device->DmaReceiveRun(std::span<const std::uint16_t>(run_.data(), count), wide);
            units_moved_ += count;
            state.current_address = static_cast<std::uint16_t>(state.current_address + count);
            // Past the unit moved at count 0 the register reads FFFFh.
            state.current_count = static_cast<std::uint16_t>(state.current_count - count);
            if (count == left) break;
            continue;
          }
        }
        first_unit = false;
        const std::uint32_t linear = PhysicalAddress(number);
        // Above the first megabyte there is no memory in this machine: reads
        // see a floating bus, writes are lost.
        const bool in_memory = linear + (wide ? 1u : 0u) < kConventionalBytes;
        if (transfer == kDmaTransferFromMemory) {
          std::uint16_t unit = wide ? 0xFFFF : 0xFF;
          if (in_memory) unit = wide ? static_cast<std::uint16_t>(bytes[linear] | (bytes[linear + 1] << 8)) : bytes[linear];
          if (device != nullptr) device->DmaReceive(unit, wide);
        } else if (transfer == kDmaTransferToMemory) {
          const std::uint16_t unit = device != nullptr ? device->DmaSend(wide) : static_cast<std::uint16_t>(wide ? 0xFFFF : 0xFF);
          if (in_memory) {
            bytes[linear] = static_cast<std::uint8_t>(unit & 0xFF);
            if (wide) bytes[linear + 1] = static_cast<std::uint8_t>(unit >> 8);
          }
        }
        ++units_moved_;
        // The address register wraps inside its 16 bits: the page never changes
        // during a transfer.
        if ((state.mode & kDmaModeDecrement) != 0) {
          state.current_address = static_cast<std::uint16_t>(state.current_address - 1);
        } else {
          state.current_address = static_cast<std::uint16_t>(state.current_address + 1);
        }
        // The count register holds units - 1: terminal count is its step from
        // 0 to FFFFh.
        const bool terminal = state.current_count == 0;
        state.current_count = static_cast<std::uint16_t>(state.current_count - 1);
        if (terminal) break;
      }
      controller.status |= line_bit;
      controller.software_requests &= static_cast<std::uint8_t>(~line_bit);
      state.requested = false;
      if ((state.mode & kDmaModeAutoInit) != 0) {
        state.current_address = state.base_address;
        state.current_count = state.base_count;
      } else {
        state.masked = true;
      }
      if (device != nullptr) device->DmaTerminalCount(number);
    }
  }
  serving_ = false;
}

std::uint8_t Dma8237::Read(std::uint16_t port) {
  if (port >= kDmaPageFirst && port < kDmaPageFirst + kDmaPageCount) return pages_[port - kDmaPageFirst];
  if (port < kDma1Base + kDma1PortCount) return ReadRegister(0, static_cast<std::uint8_t>(port - kDma1Base));
  if (port >= kDma2Base && port < kDma2Base + kDma2PortCount) {
    return ReadRegister(1, static_cast<std::uint8_t>((port - kDma2Base) >> 1));
  }
  return 0xFF;
}

void Dma8237::Write(std::uint16_t port, std::uint8_t value) {
  if (port >= kDmaPageFirst && port < kDmaPageFirst + kDmaPageCount) {
    pages_[port - kDmaPageFirst] = value;
  } else if (port < kDma1Base + kDma1PortCount) {
    WriteRegister(0, static_cast<std::uint8_t>(port - kDma1Base), value);
  } else if (port >= kDma2Base && port < kDma2Base + kDma2PortCount) {
    WriteRegister(1, static_cast<std::uint8_t>((port - kDma2Base) >> 1), value);
  }
}

std::uint8_t Dma8237::ReadRegister(int number, std::uint8_t reg) {
  Controller& controller = controllers_[number];
  if (reg < kDmaStatusCommand) {
    const ChannelState& state = controller.channels[reg >> 1];
    const std::uint16_t word = (reg & 1) != 0 ? state.current_count : state.current_address;
    const bool high = controller.high_byte_next;
    controller.high_byte_next = !high;
    return high ? static_cast<std::uint8_t>(word >> 8) : static_cast<std::uint8_t>(word & 0xFF);
  }
  switch (reg) {
    case kDmaStatusCommand: {
      std::uint8_t requests = controller.software_requests;
      for (int line = 0; line < 4; ++line) {
        if (controller.channels[line].requested) requests |= static_cast<std::uint8_t>(1u << line);
      }
      const std::uint8_t status = static_cast<std::uint8_t>((controller.status & 0x0F) | (requests << 4));
      // Reading the status clears the terminal-count bits.
      controller.status = 0;
      return status;
    }
    case kDmaMasterClear: return 0;  // the temporary register, used only by memory-to-memory moves
    case kDmaWriteAllMasks: {
      std::uint8_t masks = 0xF0;
      for (int line = 0; line < 4; ++line) {
        if (controller.channels[line].masked) masks |= static_cast<std::uint8_t>(1u << line);
      }
      return masks;
    }
    default: return 0xFF;
  }
}

void Dma8237::WriteRegister(int number, std::uint8_t reg, std::uint8_t value) {
  Controller& controller = controllers_[number];
  if (reg < kDmaStatusCommand) {
    ChannelState& state = controller.channels[reg >> 1];
    std::uint16_t& base = (reg & 1) != 0 ? state.base_count : state.base_address;
    std::uint16_t& current = (reg & 1) != 0 ? state.current_count : state.current_address;
    if (controller.high_byte_next) {
      base = static_cast<std::uint16_t>((base & 0x00FF) | (value << 8));
    } else {
      base = static_cast<std::uint16_t>((base & 0xFF00) | value);
    }
    current = base;
    controller.high_byte_next = !controller.high_byte_next;
    return;
  }
  const int line = value & 3;
  switch (reg) {
    case kDmaStatusCommand:
      controller.command = value;
      ServeReady();
      break;
    case kDmaRequest:
      if ((value & 0x04) != 0) {
        controller.software_requests |= static_cast<std::uint8_t>(1u << line);
        ServeReady();
      } else {
        controller.software_requests &= static_cast<std::uint8_t>(~(1u << line));
      }
      break;
    case kDmaSingleMask:
      controller.channels[line].masked = (value & 0x04) != 0;
      ServeReady();
      break;
    case kDmaMode:
      controller.channels[value & kDmaModeChannel].mode = value;
      break;
    case kDmaClearFlipFlop:
      controller.high_byte_next = false;
      break;
    case kDmaMasterClear:
      MasterClear(controller);
      break;
    case kDmaClearMasks:
      for (ChannelState& state : controller.channels) state.masked = false;
      ServeReady();
      break;
    case kDmaWriteAllMasks:
      for (int each = 0; each < 4; ++each) controller.channels[each].masked = ((value >> each) & 1) != 0;
      ServeReady();
      break;
    default:
      break;
  }
}

}  // namespace prism::platform
