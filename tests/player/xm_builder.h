#pragma once
// Small XM files built in code, laid out as a tracker writes them: the
// 60-byte preamble and the header with its order table, each pattern's
// header and packed notes, then each instrument's header, its sample
// headers and its delta-coded sample data. The file is padded to at least
// 1,084 bytes, the size the player reads before it looks at the format.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace prism::player::testing {

// One note of a pattern. Fields that are not given are left out of the
// packed form; `full` writes all five bytes without a mask.
struct XmNote {
  std::optional<std::uint8_t> note;
  std::optional<std::uint8_t> instrument;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> effect;
  std::optional<std::uint8_t> parameter;
  bool full = false;
};

// Packed notes for rows x channels; the notes not given are empty (80h).
std::vector<std::uint8_t> PackXmNotes(const std::vector<std::vector<XmNote>>& rows, std::uint16_t channels);
std::vector<std::uint8_t> PackXmNote(const XmNote& note);

struct XmPattern {
  std::uint16_t rows = 64;
  std::vector<std::uint8_t> data;  // packed notes
  std::uint32_t header_length = 9;
};

struct XmSample {
  std::string name;
  // The sample as it plays: bytes, or little-endian 16-bit words. Build
  // writes it delta-coded unless `raw` is set.
  std::vector<std::uint8_t> data;
  bool raw = false;
  bool sixteen_bit = false;
  std::optional<std::uint32_t> length;  // bytes; data.size() when not given
  std::uint32_t loop_start = 0;
  std::uint32_t loop_length = 0;
  std::uint8_t loop_type = 0;  // type bits 0..1
  std::uint8_t volume = 64;
  std::int8_t fine_tune = 0;
  std::uint8_t pan = 128;
  std::int8_t relative_note = 0;
};

struct XmEnvelope {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> points;  // up to 12 written
  std::optional<std::uint8_t> point_count;                    // points.size() when not given
  std::uint8_t sustain = 0;
  std::uint8_t loop_start = 0;
  std::uint8_t loop_end = 0;
  std::uint8_t type = 0;
};

struct XmInstrument {
  std::string name;
  std::vector<XmSample> samples;
  std::array<std::uint8_t, 96> key_map{};
  XmEnvelope volume_envelope;
  XmEnvelope pan_envelope;
  std::uint8_t vibrato_type = 0;
  std::uint8_t vibrato_sweep = 0;
  std::uint8_t vibrato_depth = 0;
  std::uint8_t vibrato_rate = 0;
  std::uint16_t fade_out = 0;
  // Header size: 263 with samples, 29 without, when not given. Bytes past
  // the known fields are written as filler.
  std::optional<std::uint32_t> header_size;
  std::uint32_t sample_header_size = 40;
  std::optional<std::uint16_t> sample_count;  // samples.size() when not given
};

struct XmFile {
  std::string title = "Prism test";
  std::uint16_t version = 0x0104;
  std::uint32_t header_size = 276;
  std::optional<std::uint16_t> song_length;  // orders.size() when not given
  std::uint16_t restart = 0;
  std::uint16_t channels = 4;
  std::uint16_t flags = 1;
  std::uint16_t tempo = 6;
  std::uint16_t bpm = 125;
  std::vector<std::uint8_t> orders;  // up to 256 written
  std::optional<std::uint16_t> pattern_count;
  std::optional<std::uint16_t> instrument_count;
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
  // Padding to 1,084 bytes, unless told not to: a real XM can be shorter.
  bool pad_to_1084 = true;

  // Filled by Build: where each sample's data starts, and the end of the
  // last one.
  mutable std::vector<std::vector<std::uint32_t>> sample_offsets;
  mutable std::uint32_t end_of_data = 0;

  std::vector<std::uint8_t> Build() const;
};

// Delta coding as XM stores sample data.
std::vector<std::uint8_t> DeltaEncode8(const std::vector<std::uint8_t>& data);
std::vector<std::uint8_t> DeltaEncode16(const std::vector<std::uint8_t>& data);

// Four channels, three patterns (4 rows, 256 rows, no data), one
// instrument with two samples (8-bit looped, 16-bit), one without samples.
XmFile SmallXm();

}  // namespace prism::player::testing
