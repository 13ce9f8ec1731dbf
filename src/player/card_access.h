#pragma once
// The player's register-level access to the GF1 card. Every function here
// does nothing (and reads answer 0) when CardPresent() is false, so that a
// machine without a card is never touched at ports that belong to other
// hardware.

#include <array>
#include <cstdint>

namespace prism::player {

// Reads of the mix control port as a delay: after a voice-control write
// during playback, and around the reset.
inline constexpr int kVoicePauseReads = 6;
inline constexpr int kResetPauseReads = 60;

void SelectVoice(std::uint8_t voice);
void WriteRegister8(std::uint8_t reg, std::uint8_t value);
void WriteRegister16(std::uint8_t reg, std::uint16_t value);
std::uint8_t ReadRegister8(std::uint8_t reg);
void WriteCardPort(std::uint16_t relative_port, std::uint8_t value);
std::uint8_t ReadCardPort(std::uint16_t relative_port);
void CardPause(int reads);

// A byte address in card memory as the voice address registers take it:
// bits 7..19 in the high register, bits 0..6 in bits 9..15 of the low one.
constexpr std::uint16_t VoiceAddressHigh(std::uint32_t address) {
  return static_cast<std::uint16_t>((address >> 7) & 0x1FFF);
}
constexpr std::uint16_t VoiceAddressLow(std::uint32_t address) {
  return static_cast<std::uint16_t>((address & 0x7F) << 9);
}
// Writes both halves: high_register is 02h, 04h or 0Ah, the low half goes
// to the register after it.
void WriteVoiceAddress(std::uint8_t high_register, std::uint32_t address);

// 16-bit data is addressed in points within its 256 KB bank: the bank bits
// stay and the rest is halved.
constexpr std::uint32_t Translate16BitAddress(std::uint32_t address) {
  return (address & 0xC0000) + ((address & 0x3FFFF) >> 1);
}

// Voice control 3, then volume ramp control 3, on the selected voice.
void StopSelectedVoice();

// One byte of card memory at a card address (bits 16..19 are used).
void PokeCard(std::uint32_t address, std::uint8_t value);
std::uint8_t PeekCard(std::uint32_t address);

// The frequency dividend by played channels 0..32: inversely proportional
// to the card's output rate with max(n, 14) voices.
extern const std::array<std::uint32_t, 33> RateFactorTable;

inline constexpr std::uint16_t kMinActiveVoices = 14;
// Voices that run after the last reset (14..32), and the dividend chosen.
std::uint16_t ActiveVoices();
std::uint32_t FrequencyDividend();

// The volume every voice gets at reset is the first VolumeTable entry plus
// 4E20h. Playback owns the table and tells the reset its first entry; 0
// until it does.
void SetResetVolumeBase(std::uint16_t first_volume_entry);

// Resets the card for PlayedChannelCount channels: voices stopped, the
// latches set for the configured DMA channel and interrupt, output on, line
// input off, and the DMA priming due again.
void ResetCard();

}  // namespace prism::player
