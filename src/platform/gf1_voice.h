#pragma once
// One GF1 voice as its registers hold it, and the register layouts that
// pack its addresses.

#include <cstdint>

#include "platform/gf1_ports.h"

namespace prism::platform {

// Addresses are 20.9 fixed point: a 20-bit sample address (bytes for 8-bit
// voices, translated words for 16-bit ones) and 9 bits of fraction. The
// accumulator wraps at 1 MB.
inline constexpr std::uint32_t kAddressMask = 0x1FFFFFFF;
inline constexpr int kAddressFractionBits = 9;
// Loop start and end keep only 4 of the 9 fraction bits.
inline constexpr std::uint32_t kBoundaryLowMask = 0xFFE0;

struct Gf1Voice {
  std::uint8_t control = kVoiceStopped;      // 00h
  std::uint16_t frequency = 0;               // 01h, FC: 6.9 fixed point, bit 0 unused
  std::uint32_t start_fx9 = 0;               // 02h/03h
  std::uint32_t end_fx9 = 0;                 // 04h/05h
  std::uint8_t ramp_rate = 0;                // 06h: b7-6 rate, b5-0 increment
  std::uint8_t ramp_start = 0;               // 07h: V12 / 16
  std::uint8_t ramp_end = 0;                 // 08h: V12 / 16
  std::uint16_t volume = 0;                  // 09h as the 12-bit index V12
  std::uint32_t position_fx9 = 0;            // 0Ah/0Bh
  std::uint8_t pan = 7;                      // 0Ch
  std::uint8_t ramp_control = kRampStopped;  // 0Dh

  bool WaveRunning() const { return (control & (kVoiceStopped | kVoiceStop)) == 0; }
  bool RampRunning() const { return (ramp_control & (kRampStopped | kRampStop)) == 0; }
};

// The high register holds address bits 19-7 in its bits 12-0, the low
// register bits 6-0 in its bits 15-9 and the fraction below them.
constexpr std::uint16_t AddressHighWord(std::uint32_t fx9) { return static_cast<std::uint16_t>((fx9 >> 16) & 0x1FFF); }
constexpr std::uint16_t AddressLowWord(std::uint32_t fx9) { return static_cast<std::uint16_t>(fx9 & 0xFFFF); }
constexpr std::uint32_t WithAddressHigh(std::uint32_t fx9, std::uint16_t high) {
  return (std::uint32_t{high & 0x1FFFu} << 16) | (fx9 & 0xFFFFu);
}
constexpr std::uint32_t WithAddressLow(std::uint32_t fx9, std::uint16_t low) { return (fx9 & 0x1FFF0000u) | low; }

// 16-bit samples: the program gives the card a' = (a & C0000h) | ((a &
// 3FFFFh) >> 1) for byte address a; the card fetches the word at byte
// (a' & C0000h) | ((a' & 1FFFFh) << 1), so a 16-bit sample never leaves its
// 256 KB bank.
constexpr std::uint32_t TranslateForWideSamples(std::uint32_t byte_address) {
  return (byte_address & 0xC0000u) | ((byte_address & 0x3FFFFu) >> 1);
}
constexpr std::uint32_t WideSampleByteAddress(std::uint32_t word_address) {
  return (word_address & 0xC0000u) | ((word_address & 0x1FFFFu) << 1);
}

}  // namespace prism::platform
