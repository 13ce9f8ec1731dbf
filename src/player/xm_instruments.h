#pragma once
// One XM instrument from the file: its header (name, sample count, key
// map, envelopes, auto-vibrato, fade-out) and its sample headers become an
// InstrumentRecord, an InstrumentExtension and SampleRecords in the
// InstrumentBlock, and every sample gets its place in card memory. The
// sample data, which follows the sample headers, is left for the caller.

#include <array>
#include <cstdint>

#include "player/module_file.h"
#include "player/song_limits.h"
#include "player/xm_sample_data.h"

namespace prism::player {

// The instrument header fields that the loader reads: up to the number of
// samples for an instrument without samples, up to the fade-out for one
// with samples. A header that declares less gives result 2.
inline constexpr std::uint32_t kXmInstrumentFixedBytes = 29;
inline constexpr std::uint32_t kXmInstrumentWithSamplesFixedBytes = 241;
// Length, loop start, loop length, volume, fine-tune, type, pan, relative
// note, a reserved byte and the 22-byte name.
inline constexpr std::uint32_t kXmSampleHeaderFixedBytes = 40;

struct XmInstrumentSamples {
  std::uint8_t count = 0;
  std::array<XmSampleData, kMaxXmSamples> samples{};
};

// Reads instrument `instrument` starting at module position `position`,
// stores its records and places its samples. On return `position` is the
// first byte after the sample headers: where the sample data starts. False
// when the load failed (the result is in the session).
bool LoadXmInstrument(LoadSession& session, std::uint16_t instrument, std::uint64_t& position,
                      XmInstrumentSamples& samples);

// A relative note in semitones as the note byte of SampleRecord: the floor
// quotient by 12 (signed, in the high nibble) and the remainder 0..11.
std::uint8_t RelativeNoteByte(std::int8_t semitones);

}  // namespace prism::player
