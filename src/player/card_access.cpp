/*
 * Programs the GF1 through its I/O ports: a register number goes to the select port, then the
 * value passes through a data port. Voice registers act on the voice selected last, so callers
 * select one before using them. ResetCard builds on these helpers to bring the card to a known
 * state, and also picks the voice count and frequency dividend that the getters report. Without a
 * card, writes are dropped and reads give 0.
 */
#include "player/card_access.h"

#include <algorithm>

#include "platform/port_bus.h"
#include "player/card_ports.h"
#include "player/card_settings.h"
#include "player/sample_upload.h"
#include "player/song_header.h"

namespace prism::player {

namespace {
// The voice count and dividend start as ResetCard would set them for 14 channels or fewer, so the
// getters agree with each other before the first reset.
std::uint16_t active_voices = kMinActiveVoices;
std::uint32_t frequency_dividend = 332'528;
std::uint16_t reset_volume_base = 0;

inline constexpr std::uint16_t kResetVolumeOffset = 0x4E20;

std::uint16_t Port(std::uint16_t relative) { return static_cast<std::uint16_t>(CardPort() + relative); }
}  // namespace

const std::array<std::uint32_t, 33> RateFactorTable = {
    332'528, 332'528, 332'528, 332'528, 332'528, 332'528, 332'528, 332'528, 332'528,
    332'528, 332'528, 332'528, 332'528, 332'528, 332'528,  // 0..14 channels: 14 voices, 44,100 Hz
    355'935, 379'909, 403'981, 427'537, 451'216, 474'580, 498'793, 521'869, 547'183,
    570'604, 593'705, 618'756, 640'372, 663'553, 688'475, 711'870, 736'910, 759'819,
};

// The register functions run a few hundred times a tick: each reads the
// port setting once, for the test and for its ports.
void WriteCardPort(std::uint16_t relative_port, std::uint8_t value) {
  const std::uint16_t base = CardPort();
  if (!IsCardPort(base)) return;
  platform::Out8(static_cast<std::uint16_t>(base + relative_port), value);
}

std::uint8_t ReadCardPort(std::uint16_t relative_port) {
  const std::uint16_t base = CardPort();
  if (!IsCardPort(base)) return 0;
  return platform::In8(static_cast<std::uint16_t>(base + relative_port));
}

void SelectVoice(std::uint8_t voice) { WriteCardPort(kGf1VoiceSelect, voice); }

void WriteRegister8(std::uint8_t reg, std::uint8_t value) {
  const std::uint16_t base = CardPort();
  if (!IsCardPort(base)) return;
  platform::Out8(static_cast<std::uint16_t>(base + kGf1RegisterSelect), reg);
  platform::Out8(static_cast<std::uint16_t>(base + kGf1DataHigh), value);
}

void WriteRegister16(std::uint8_t reg, std::uint16_t value) {
  const std::uint16_t base = CardPort();
  if (!IsCardPort(base)) return;
  platform::Out8(static_cast<std::uint16_t>(base + kGf1RegisterSelect), reg);
  platform::Out16(static_cast<std::uint16_t>(base + kGf1DataLow), value);
}

std::uint8_t ReadRegister8(std::uint8_t reg) {
  const std::uint16_t base = CardPort();
  if (!IsCardPort(base)) return 0;
  platform::Out8(static_cast<std::uint16_t>(base + kGf1RegisterSelect), reg);
  return platform::In8(static_cast<std::uint16_t>(base + kGf1DataHigh));
}

void CardPause(int reads) {
  const std::uint16_t base = CardPort();
  if (!IsCardPort(base)) return;
  for (int i = 0; i < reads; ++i) platform::In8(static_cast<std::uint16_t>(base + kGf1MixControl));
}

// Address 12345h gives 0246h for the high register and 8A00h for the one after it.
void WriteVoiceAddress(std::uint8_t high_register, std::uint32_t address) {
  WriteRegister16(high_register, VoiceAddressHigh(address));
  WriteRegister16(static_cast<std::uint8_t>(high_register + 1), VoiceAddressLow(address));
}

void StopSelectedVoice() {
  WriteRegister8(kVoiceControl, kVoiceStop);
  WriteRegister8(kVolumeRampControl, kRampStop);
}

// Address 2ABCDh is sent as ABCDh and 02h before the data port takes the byte. The presence test
// guards that last write, since Port adds the base without checking it.
void PokeCard(std::uint32_t address, std::uint8_t value) {
  if (!CardPresent()) return;
  WriteRegister16(kDramAddressLow, static_cast<std::uint16_t>(address & 0xFFFF));
  WriteRegister8(kDramAddressHigh, static_cast<std::uint8_t>((address >> 16) & 0xFF));
  platform::Out8(Port(kGf1DramData), value);
}

std::uint8_t PeekCard(std::uint32_t address) {
  if (!CardPresent()) return 0;
  WriteRegister16(kDramAddressLow, static_cast<std::uint16_t>(address & 0xFFFF));
  WriteRegister8(kDramAddressHigh, static_cast<std::uint8_t>((address >> 16) & 0xFF));
  return platform::In8(Port(kGf1DramData));
}

std::uint16_t ActiveVoices() { return active_voices; }
std::uint32_t FrequencyDividend() { return frequency_dividend; }
void SetResetVolumeBase(std::uint16_t first_volume_entry) { reset_volume_base = first_volume_entry; }

namespace {

// The reads are made for their side effect: on the GF1, reading these registers acknowledges
// pending interrupts, so the results are dropped.
void ClearPendingCardInterrupts() {
  ReadRegister8(kDramDmaControl);
  ReadRegister8(kSamplingControl);
  ReadRegister8(kIrqSource);
}

// Interrupt 11 gives 5 and DMA channel 5 gives 3; an index past the table gives 0, the same code
// as a line the card cannot use.
std::uint8_t LatchOf(const auto& table, std::uint8_t index) { return index < table.size() ? table[index] : 0; }

}  // namespace

void ResetCard() {
  const std::uint16_t channels = std::min<std::uint16_t>(Song.PlayedChannelCount, kMaxChannels);
  active_voices = std::max(channels, kMinActiveVoices);
  // Indexed by the channel count, not the voice count: 8 channels run 14 voices with 332,528, and
  // 20 channels run 20 voices with 474,580.
  frequency_dividend = RateFactorTable[channels];
  MarkDmaUnprimed();
  // The settings above are updated even without a card, so the voice count and dividend still
  // follow the song.
  if (!CardPresent()) return;

  WriteRegister8(kResetRegister, kResetHold);
  CardPause(kResetPauseReads);
  WriteRegister8(kResetRegister, kResetRun);
  CardPause(kResetPauseReads);

  WriteRegister8(kDramDmaControl, 0);
  WriteRegister8(kTimerControlRegister, 0);
  WriteRegister8(kSamplingControl, 0);
  // For example, 14 voices are written as 13 + C0h = CDh.
  WriteRegister8(kActiveVoicesRegister, static_cast<std::uint8_t>((active_voices - 1) + kActiveVoicesBase));

  ReadCardPort(kGf1IrqStatus);
  ClearPendingCardInterrupts();

  // Covers kMaxChannels voices, not just the active ones; the index is signed so that the
  // countdown can pass 0 and end.
  for (int voice = kMaxChannels - 1; voice >= 0; --voice) {
    SelectVoice(static_cast<std::uint8_t>(voice));
    StopSelectedVoice();
  }

  // The latch sequence: each write to the latch port goes to the latch that
  // the mix control write just before it selected (bit 6).
  WriteCardPort(kGf1RegisterControl, 5);
  WriteCardPort(kGf1MixControl, kMixLineInOff | kMixLineOutOff);
  WriteCardPort(kGf1IrqDmaLatch, 0);
  WriteCardPort(kGf1RegisterControl, 0);
  WriteCardPort(kGf1MixControl, kMixLineInOff | kMixLineOutOff);
  WriteCardPort(kGf1IrqDmaLatch, LatchOf(kDmaLatch, CardDma()));
  WriteCardPort(kGf1MixControl, kMixSelectIrqLatch | kMixLineInOff | kMixLineOutOff);
  WriteCardPort(kGf1IrqDmaLatch, LatchOf(kIrqLatch, CardIrq()));
  SelectVoice(0);
  WriteCardPort(kGf1MixControl, kMixLatchesOn | MixInputBits());
  SelectVoice(0);

  // Cleared a second time just before the next write enables interrupts, so that one raised during
  // the setup is not delivered at once.
  ClearPendingCardInterrupts();
  WriteRegister8(kResetRegister, kResetRunWithDacAndIrqs);

  // Gives the active voices their reset volume, 4E20h while the base is 0. The last of them stays
  // selected afterwards, so later code must select its own voice.
  for (std::uint16_t voice = 0; voice < active_voices; ++voice) {
    SelectVoice(static_cast<std::uint8_t>(voice));
    WriteRegister8(kVolumeRampRate, 0x1F);
    WriteRegister16(kCurrentVolume, static_cast<std::uint16_t>(reset_volume_base + kResetVolumeOffset));
  }
}

}  // namespace prism::player
