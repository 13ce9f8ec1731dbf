#pragma once
// The AT's two 8237 DMA controllers and their page registers. The first
// serves the 8-bit channels 0-3 at 00h-0Fh, the second the 16-bit channels
// 4-7 at C0h-DFh, where every register sits at an even port (address line 0
// is not decoded, so the odd ports mirror them).

#include <array>
#include <cstdint>

namespace prism::platform {

inline constexpr std::uint16_t kDma1Base = 0x00;
inline constexpr std::uint16_t kDma1PortCount = 0x10;
inline constexpr std::uint16_t kDma2Base = 0xC0;
inline constexpr std::uint16_t kDma2PortCount = 0x20;
inline constexpr std::uint16_t kDmaPageFirst = 0x81;
inline constexpr std::uint16_t kDmaPageCount = 0x0F;  // 81h-8Fh

// Register numbers within one controller (port for the first controller,
// (port - C0h) / 2 for the second). 0-7 are the channels' address and count
// registers: address at 2 x channel, count at 2 x channel + 1.
inline constexpr std::uint8_t kDmaStatusCommand = 0x08;  // read status, write command
inline constexpr std::uint8_t kDmaRequest = 0x09;
inline constexpr std::uint8_t kDmaSingleMask = 0x0A;
inline constexpr std::uint8_t kDmaMode = 0x0B;
inline constexpr std::uint8_t kDmaClearFlipFlop = 0x0C;
inline constexpr std::uint8_t kDmaMasterClear = 0x0D;  // write; a read gives the temporary register
inline constexpr std::uint8_t kDmaClearMasks = 0x0E;
inline constexpr std::uint8_t kDmaWriteAllMasks = 0x0F;

// The page register port of each channel 0-7.
inline constexpr std::array<std::uint16_t, 8> kDmaPagePort = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

// Mode register fields.
inline constexpr std::uint8_t kDmaModeChannel = 0x03;
inline constexpr std::uint8_t kDmaModeTransfer = 0x0C;  // 00 verify, 04 write to memory, 08 read from memory
inline constexpr std::uint8_t kDmaTransferVerify = 0x00;
inline constexpr std::uint8_t kDmaTransferToMemory = 0x04;
inline constexpr std::uint8_t kDmaTransferFromMemory = 0x08;
inline constexpr std::uint8_t kDmaModeAutoInit = 0x10;
inline constexpr std::uint8_t kDmaModeDecrement = 0x20;
inline constexpr std::uint8_t kDmaModeKind = 0xC0;  // 00 demand, 40 single, 80 block, C0 cascade
inline constexpr std::uint8_t kDmaModeCascade = 0xC0;

// Command register: bit 2 disables the controller.
inline constexpr std::uint8_t kDmaCommandDisable = 0x04;

}  // namespace prism::platform
