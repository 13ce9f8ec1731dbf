// The queries of the player interface. Each is a single read of at most 16
// bits, except the 32-bit counters, read with the interrupt held off.
#include <algorithm>

#include "platform/interrupts.h"
#include "player/instrument_records.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/song_memory.h"

namespace prism::player {

namespace {

// What an out-of-range record query points at.
constexpr std::uint8_t kZeroByte = 0;

// Null stands for a channel out of range; ReadChannel turns it into 0.
const ChannelState* ChannelAt(std::uint16_t channel) {
  return channel < kMaxChannels ? &Channels[channel] : nullptr;
}

// Applies read to the channel, or gives a zero of the same type when there is none. The readers
// call load(), so the result type is a plain integer and not the Shared wrapper.
template <typename Read>
auto ReadChannel(std::uint16_t channel, Read read) -> decltype(read(Channels[0])) {
  const ChannelState* ch = ChannelAt(channel);
  return ch != nullptr ? read(*ch) : decltype(read(Channels[0])){0};
}

// The counter comes by reference so that it is read inside the guard; passed by value, it would be
// read before the interrupt is off. The result is copied before the guard ends.
std::uint32_t Counted(const std::uint32_t& counter) {
  platform::InterruptsOff guard;
  return counter;
}

}  // namespace

// Points into Song itself, not at a copy, so a caller that needs the title after another load must
// copy it.
const char* GetSongTitle() { return Song.SongTitle.data(); }
std::uint8_t GetModuleType() { return Song.ModuleType; }
std::uint16_t GetSongLength() { return Song.SongLength; }
std::uint16_t GetPatternCount() { return Song.PatternCount; }
std::uint16_t GetInstrumentCount() { return Song.InstrumentCount; }
std::uint16_t GetStoredChannelCount() { return Song.StoredChannelCount; }
std::uint16_t GetChannelCount() { return Song.PlayedChannelCount; }
std::uint16_t GetRestartOrder() { return Song.RestartOrder; }
std::uint32_t GetPatternBytes() { return Song.PatternBytes; }
std::uint32_t GetInstrumentBytes() { return Song.InstrumentBytes; }
// Added up from the banks at each call; no total is stored.
std::uint32_t GetCardBytesUsed() {
  std::uint32_t sum = 0;
  for (const std::uint32_t bank : Song.BankUsage) sum += bank;
  return sum;
}
std::uint32_t GetModuleSize() { return Song.ModuleSize; }

std::uint8_t GetRow() { return static_cast<std::uint8_t>(Player.LastRowStarted & 0xFF); }

// The table holds the last row's number, so 63 answers 64 rows. The bound is the order list's
// size, not the song length, so entries past the song's end are answered too.
std::uint16_t GetPatternRows(std::uint16_t order) {
  if (order >= kMaxOrders) return 0;
  return static_cast<std::uint16_t>(PatternLastRow[Song.OrderList[order]] + 1);
}

std::uint16_t GetOrder() {
  // 0 also between a jump to order 0 and the row that starts it.
  const std::uint16_t counter = Player.OrderCounter;
  // Test and subtraction use the one copy taken above. Reading OrderCounter twice would let a tick
  // set it to 0 in between, and the answer would be 65,535.
  return counter == 0 ? 0 : static_cast<std::uint16_t>(counter - 1);
}

// Takes the order once, so the bound check and the lookup use the same value. An answer of 0 can
// mean pattern 0 or an order out of range.
std::uint8_t GetPattern() {
  const std::uint16_t order = GetOrder();
  return order < kMaxOrders ? Song.OrderList[order] : 0;
}

std::uint16_t GetGlobalVolume() { return Player.GlobalVolume; }
std::uint16_t GetMasterVolume() { return Player.MasterVolume; }
std::uint16_t GetSpeed() { return Player.Speed; }
std::uint8_t GetTempo() { return Player.Tempo; }

// Divides by the nominal rate: 90,000 interrupts at 1,250 a second are 72 seconds. The rate is 0
// before the first start, which must not reach the division. StopPlayback clears the count, so the
// time is then 0, and it wraps after 65,535 seconds.
std::uint16_t GetPlaySeconds() {
  const std::uint32_t count = Counted(Player.InterruptCount);
  const std::uint16_t rate = Player.InterruptRate;
  return rate == 0 ? 0 : static_cast<std::uint16_t>((count / rate) & 0xFFFF);
}

std::uint32_t GetInterruptCount() { return Counted(Player.InterruptCount); }
std::uint16_t GetInterruptRate() { return Player.InterruptRate; }
std::uint8_t GetLoopCount() { return Player.LoopCount; }
std::uint8_t IsPaused() { return Player.Paused; }

// Note and octave are separate reads, so a tick between the two calls can pair the semitone of one
// note with the octave of the next.
std::uint8_t GetChannelNote(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.NoteSemitone.load(); });
}
std::uint8_t GetChannelOctave(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.NoteOctave.load(); });
}
std::uint16_t GetChannelVolume(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Volume.load(); });
}
std::uint8_t GetChannelCommand(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Command.load(); });
}
std::uint8_t GetChannelParameter(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Parameter.load(); });
}
std::uint16_t GetChannelInstrument(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Instrument.load(); });
}
std::uint16_t GetChannelSample(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Sample.load(); });
}
std::uint8_t GetChannelLevel(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Level.load(); });
}
std::uint8_t GetChannelTriggered(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Triggered.load(); });
}
std::uint8_t GetChannelPan(std::uint16_t channel) {
  return ReadChannel(channel, [](const ChannelState& ch) { return ch.Pan.load(); });
}
// A clear bit in ChannelMask means muted. Channels out of range are answered before the shift,
// which would be undefined for them, and count as not muted.
std::uint8_t IsChannelMuted(std::uint16_t channel) {
  if (channel >= kMaxChannels) return 0;
  return (Player.ChannelMask & (1u << channel)) == 0 ? 1 : 0;
}

// The fallback is one single byte, so a caller must know that the instrument exists before reading
// past the first byte.
const std::uint8_t* GetInstrument(std::uint16_t instrument) {
  const auto record = InstrumentRecordAt(instrument);
  return record ? record->data() : &kZeroByte;
}

std::uint8_t GetInstrumentSampleCount(std::uint16_t instrument) { return InstrumentSampleCount(instrument); }

// The same rule holds here: only a valid instrument and sample give a full record behind the
// pointer.
const std::uint8_t* GetSample(std::uint16_t instrument, std::uint16_t sample) {
  const auto record = SampleRecordAt(instrument, sample);
  return record ? record->bytes().data() : &kZeroByte;
}

// Widens whichever field is asked for to 32 bits. A 0 does not tell a missing record from a field
// that holds 0.
std::uint32_t GetSampleField(std::uint16_t instrument, std::uint16_t sample, SampleField field) {
  const auto record = SampleRecordAt(instrument, sample);
  if (!record) return 0;
  switch (field) {
    case SampleField::kLength: return record->Length();
    case SampleField::kPlayEnd: return record->PlayEnd();
    case SampleField::kLoopStart: return record->LoopStart();
    case SampleField::kC2Speed: return record->C2Speed();
    case SampleField::kDefaultVolume: return record->DefaultVolume();
    case SampleField::kDefaultPan: return record->DefaultPan();
    case SampleField::kLoopKind: return record->LoopKind();
    case SampleField::kSampleWidth: return record->SampleWidth();
    case SampleField::kSampleMuted: return record->SampleMuted();
  }
  // Reached only by a value cast to SampleField that names no field. A new field needs its own
  // case above, or it ends here as 0.
  return 0;
}

}  // namespace prism::player
