#pragma once
// The GF1 card's ports (offsets from its base port), its register numbers and
// the bits of the registers that the emulation acts on.

#include <array>
#include <cstdint>

namespace prism::platform {

// --- ports, relative to the base (2x0 is base + 0, 3x2 is base + 102h) ---
inline constexpr std::uint16_t kGf1MixControl = 0x000;     // 2x0, write only
inline constexpr std::uint16_t kGf1IrqStatus = 0x006;      // 2x6, read
inline constexpr std::uint16_t kGf1TimerIndex = 0x008;     // 2x8, AdLib-style index / status
inline constexpr std::uint16_t kGf1TimerData = 0x009;      // 2x9
inline constexpr std::uint16_t kGf1TimerEcho = 0x00A;      // 2xA, last byte written to 2x8
inline constexpr std::uint16_t kGf1LatchData = 0x00B;      // 2xB, IRQ or DMA latch
inline constexpr std::uint16_t kGf1RegisterControl = 0x00F;  // 2xF
inline constexpr std::uint16_t kGf1VoiceSelect = 0x102;    // 3x2
inline constexpr std::uint16_t kGf1RegisterSelect = 0x103;  // 3x3
inline constexpr std::uint16_t kGf1DataLow = 0x104;        // 3x4
inline constexpr std::uint16_t kGf1DataHigh = 0x105;       // 3x5
inline constexpr std::uint16_t kGf1DramData = 0x107;       // 3x7

// The base ports a card can sit at: 2x0 with x from 1 to 6.
inline constexpr std::uint16_t kGf1LowestBase = 0x210;
inline constexpr std::uint16_t kGf1HighestBase = 0x260;

// --- voice registers (write numbers; reads use number | 80h) ---
inline constexpr std::uint8_t kGf1VoiceControl = 0x00;
inline constexpr std::uint8_t kGf1FrequencyControl = 0x01;
inline constexpr std::uint8_t kGf1LoopStartHigh = 0x02;
inline constexpr std::uint8_t kGf1LoopStartLow = 0x03;
inline constexpr std::uint8_t kGf1LoopEndHigh = 0x04;
inline constexpr std::uint8_t kGf1LoopEndLow = 0x05;
inline constexpr std::uint8_t kGf1RampRate = 0x06;
inline constexpr std::uint8_t kGf1RampStart = 0x07;
inline constexpr std::uint8_t kGf1RampEnd = 0x08;
inline constexpr std::uint8_t kGf1CurrentVolume = 0x09;
inline constexpr std::uint8_t kGf1PositionHigh = 0x0A;
inline constexpr std::uint8_t kGf1PositionLow = 0x0B;
inline constexpr std::uint8_t kGf1PanPosition = 0x0C;
inline constexpr std::uint8_t kGf1RampControl = 0x0D;
inline constexpr std::uint8_t kGf1ActiveVoices = 0x0E;
inline constexpr std::uint8_t kGf1ReadOffset = 0x80;  // voice register n reads back at n | 80h
inline constexpr std::uint8_t kGf1IrqSource = 0x8F;   // read only

// --- global registers ---
inline constexpr std::uint8_t kGf1DmaControl = 0x41;
inline constexpr std::uint8_t kGf1DmaStart = 0x42;
inline constexpr std::uint8_t kGf1DramAddressLow = 0x43;
inline constexpr std::uint8_t kGf1DramAddressHigh = 0x44;
inline constexpr std::uint8_t kGf1TimerControl = 0x45;
inline constexpr std::uint8_t kGf1Timer1Count = 0x46;
inline constexpr std::uint8_t kGf1Timer2Count = 0x47;
inline constexpr std::uint8_t kGf1SamplingFrequency = 0x48;
inline constexpr std::uint8_t kGf1SamplingControl = 0x49;
inline constexpr std::uint8_t kGf1JoystickTrim = 0x4B;
inline constexpr std::uint8_t kGf1Reset = 0x4C;

// Voice control (00h) bits.
inline constexpr std::uint8_t kVoiceStopped = 0x01;     // set by the card at a non-looping boundary
inline constexpr std::uint8_t kVoiceStop = 0x02;        // stop requested by the program
inline constexpr std::uint8_t kVoice16Bit = 0x04;
inline constexpr std::uint8_t kVoiceLoop = 0x08;
inline constexpr std::uint8_t kVoiceBidirectional = 0x10;
inline constexpr std::uint8_t kVoiceIrqEnable = 0x20;
inline constexpr std::uint8_t kVoiceBackward = 0x40;
inline constexpr std::uint8_t kVoiceIrqPending = 0x80;

// Volume ramp control (0Dh) bits; rollover belongs to the address side.
inline constexpr std::uint8_t kRampStopped = 0x01;
inline constexpr std::uint8_t kRampStop = 0x02;
inline constexpr std::uint8_t kRampRollover = 0x04;
inline constexpr std::uint8_t kRampLoop = 0x08;
inline constexpr std::uint8_t kRampBidirectional = 0x10;
inline constexpr std::uint8_t kRampIrqEnable = 0x20;
inline constexpr std::uint8_t kRampDown = 0x40;
inline constexpr std::uint8_t kRampIrqPending = 0x80;

// The b7 write rule shared by 00h and 0Dh: b7 together with the IRQ enable
// forces a pending IRQ, any other write clears it.
inline constexpr std::uint8_t kForceIrq = 0xA0;

// Reset register (4Ch) bits.
inline constexpr std::uint8_t kResetRun = 0x01;
inline constexpr std::uint8_t kResetDacEnable = 0x02;
inline constexpr std::uint8_t kResetMasterIrq = 0x04;

// Mix control (2x0) bits.
inline constexpr std::uint8_t kMixLineOutOff = 0x02;
inline constexpr std::uint8_t kMixLatchesEnabled = 0x08;
inline constexpr std::uint8_t kMixSelectIrqLatch = 0x40;
// What the card's own set-up program leaves in 2x0: line input and output
// off, latches enabled.
inline constexpr std::uint8_t kMixAfterInit = 0x0B;

// IRQ status (2x6) bits.
inline constexpr std::uint8_t kStatusTimer1 = 0x04;
inline constexpr std::uint8_t kStatusTimer2 = 0x08;
inline constexpr std::uint8_t kStatusWave = 0x20;
inline constexpr std::uint8_t kStatusRamp = 0x40;
inline constexpr std::uint8_t kStatusDmaTc = 0x80;

// Timer control (45h) bits.
inline constexpr std::uint8_t kTimer1IrqEnable = 0x04;
inline constexpr std::uint8_t kTimer2IrqEnable = 0x08;

// AdLib-style timer status (read at 2x8) and data (2x9 after index 04h).
inline constexpr std::uint8_t kTimerDataIndex = 0x04;
inline constexpr std::uint8_t kAdlibAnyExpired = 0x80;
inline constexpr std::uint8_t kAdlibTimer1Expired = 0x40;
inline constexpr std::uint8_t kAdlibTimer2Expired = 0x20;
inline constexpr std::uint8_t kTimerStart1 = 0x01;
inline constexpr std::uint8_t kTimerStart2 = 0x02;
inline constexpr std::uint8_t kTimerMask2 = 0x20;
inline constexpr std::uint8_t kTimerMask1 = 0x40;
inline constexpr std::uint8_t kTimerClearExpired = 0x80;

// DRAM DMA control (41h) bits.
inline constexpr std::uint8_t kDmaGo = 0x01;
inline constexpr std::uint8_t kDmaReadFromCard = 0x02;
inline constexpr std::uint8_t kDmaWideChannel = 0x04;
inline constexpr std::uint8_t kDmaTcIrqEnable = 0x20;
inline constexpr std::uint8_t kDmaData16Bit = 0x40;   // as written
inline constexpr std::uint8_t kDmaTcPending = 0x40;   // as read
inline constexpr std::uint8_t kDmaInvertMsb = 0x80;

// IRQ source (8Fh) read: voice number in b4-0, b5 always 1, b6/b7 low when a
// ramp / wavetable IRQ of that voice is pending.
inline constexpr std::uint8_t kSourceAlwaysSet = 0x20;
inline constexpr std::uint8_t kSourceNoRamp = 0x40;
inline constexpr std::uint8_t kSourceNoWave = 0x80;

// The latch codes of 2xB, b2-0: what IRQ line or DMA channel each selects
// (0 = none).
inline constexpr std::array<std::uint8_t, 8> kIrqByLatchCode = {0, 2, 5, 3, 7, 11, 12, 15};
inline constexpr std::array<std::uint8_t, 8> kDmaByLatchCode = {0, 1, 3, 5, 6, 7, 0, 0};

// --- clocks ---
// The GF1 runs at 9,878,400 Hz and spends 16 clocks on each serviced voice,
// so a frame over N voices lasts N / 617,400 s.
inline constexpr std::uint32_t kGf1FrameDividend = 617'400;
inline constexpr int kGf1Voices = 32;
inline constexpr int kGf1MinActiveVoices = 14;
inline constexpr std::uint32_t kGf1MemoryBytes = 0x100000;  // 1 MB, four 256 KB banks

}  // namespace prism::platform
