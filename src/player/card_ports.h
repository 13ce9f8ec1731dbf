#pragma once
// The GF1 card as the player sees it: ports relative to the base port,
// register numbers, the bits it writes, and the latch tables that turn an
// interrupt or DMA number into the card's code for it.

#include <array>
#include <cstdint>

namespace prism::player {

inline constexpr std::uint16_t kFirstCardPort = 0x210;
inline constexpr std::uint16_t kLastCardPort = 0x260;

// Ports, relative to the base port.
inline constexpr std::uint16_t kGf1MixControl = 0x000;    // write; read only as a pause
inline constexpr std::uint16_t kGf1IrqStatus = 0x006;     // read
inline constexpr std::uint16_t kGf1TimerControl = 0x008;  // write
inline constexpr std::uint16_t kGf1TimerData = 0x009;     // write
inline constexpr std::uint16_t kGf1IrqDmaLatch = 0x00B;   // write
inline constexpr std::uint16_t kGf1RegisterControl = 0x00F;
inline constexpr std::uint16_t kGf1VoiceSelect = 0x102;
inline constexpr std::uint16_t kGf1RegisterSelect = 0x103;
inline constexpr std::uint16_t kGf1DataLow = 0x104;   // 16-bit registers
inline constexpr std::uint16_t kGf1DataHigh = 0x105;  // 8-bit registers
inline constexpr std::uint16_t kGf1DramData = 0x107;

// Mix control bits.
inline constexpr std::uint8_t kMixLineInOff = 0x01;
inline constexpr std::uint8_t kMixLineOutOff = 0x02;
inline constexpr std::uint8_t kMixMicOn = 0x04;
inline constexpr std::uint8_t kMixLatchesOn = 0x08;
inline constexpr std::uint8_t kMixSelectIrqLatch = 0x40;

// Voice registers.
inline constexpr std::uint8_t kVoiceControl = 0x00;
inline constexpr std::uint8_t kFrequencyControl = 0x01;
inline constexpr std::uint8_t kLoopStartHigh = 0x02;
inline constexpr std::uint8_t kLoopStartLow = 0x03;
inline constexpr std::uint8_t kLoopEndHigh = 0x04;
inline constexpr std::uint8_t kLoopEndLow = 0x05;
inline constexpr std::uint8_t kVolumeRampRate = 0x06;
inline constexpr std::uint8_t kVolumeRampStart = 0x07;
inline constexpr std::uint8_t kVolumeRampEnd = 0x08;
inline constexpr std::uint8_t kCurrentVolume = 0x09;
inline constexpr std::uint8_t kCurrentPositionHigh = 0x0A;
inline constexpr std::uint8_t kCurrentPositionLow = 0x0B;
inline constexpr std::uint8_t kPanPosition = 0x0C;
inline constexpr std::uint8_t kVolumeRampControl = 0x0D;
inline constexpr std::uint8_t kActiveVoicesRegister = 0x0E;

// Global registers.
inline constexpr std::uint8_t kDramDmaControl = 0x41;
inline constexpr std::uint8_t kDmaStartAddress = 0x42;
inline constexpr std::uint8_t kDramAddressLow = 0x43;
inline constexpr std::uint8_t kDramAddressHigh = 0x44;
inline constexpr std::uint8_t kTimerControlRegister = 0x45;
inline constexpr std::uint8_t kTimer1Count = 0x46;
inline constexpr std::uint8_t kSamplingControl = 0x49;
inline constexpr std::uint8_t kResetRegister = 0x4C;
inline constexpr std::uint8_t kIrqSource = 0x8F;

// Voice control 3 and ramp control 3: stopped, and stop now.
inline constexpr std::uint8_t kVoiceStop = 0x03;
inline constexpr std::uint8_t kRampStop = 0x03;

// Reset register values.
inline constexpr std::uint8_t kResetHold = 0x00;
inline constexpr std::uint8_t kResetRun = 0x01;
inline constexpr std::uint8_t kResetRunWithDacAndIrqs = 0x07;

// DRAM DMA control bits.
inline constexpr std::uint8_t kDmaGo = 0x01;
inline constexpr std::uint8_t kDmaSixteenBitChannel = 0x04;
inline constexpr std::uint8_t kDmaTerminalCountIrq = 0x20;
inline constexpr std::uint8_t kDmaSixteenBitData = 0x40;
inline constexpr std::uint8_t kDmaInvertBit7 = 0x80;

// Active voices register: (voices - 1) + C0h.
inline constexpr std::uint8_t kActiveVoicesBase = 0xC0;

// The card's latch codes by GF1 interrupt 0..15 and by DMA channel 0..7; 0
// means the card cannot use that line.
inline constexpr std::array<std::uint8_t, 16> kIrqLatch = {0, 0, 1, 3, 0, 2, 0, 4, 0, 0, 0, 5, 6, 0, 0, 7};
inline constexpr std::array<std::uint8_t, 8> kDmaLatch = {0, 1, 0, 2, 0, 3, 4, 5};

}  // namespace prism::player
