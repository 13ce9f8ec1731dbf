#pragma once
// Small S3M files built in code, laid out as a tracker writes them: the
// 96-byte header, orders, parapointers, the optional pan table, then the
// instrument headers, the packed patterns and the sample data, each on a
// 16-byte boundary. The file is padded to at least 1,084 bytes unless told
// not to: a real S3M can be shorter.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prism::player::testing {

struct S3mInstrument {
  std::uint8_t type = 1;  // 1 sample, 2 and up AdLib
  std::string name;
  std::vector<std::uint8_t> data;  // unsigned 8-bit
  std::uint16_t loop_begin = 0;
  std::uint16_t loop_end = 0;
  bool loop = false;
  std::uint8_t volume = 64;
  std::uint16_t c2_speed = 8363;
  // Length written in the header; the data size when not given.
  std::optional<std::uint16_t> length;
};

// One channel entry of a packed row. Missing parts are not written.
struct S3mEntry {
  S3mEntry(std::uint8_t channel_, std::optional<std::uint8_t> note_ = std::nullopt, std::uint8_t instrument_ = 0,
           std::optional<std::uint8_t> volume_ = std::nullopt, std::optional<std::uint8_t> command_ = std::nullopt,
           std::uint8_t parameter_ = 0)
      : channel(channel_), note(note_), instrument(instrument_), volume(volume_), command(command_),
        parameter(parameter_) {}
  std::uint8_t channel;
  std::optional<std::uint8_t> note;  // written with the instrument
  std::uint8_t instrument;           // file numbering, 1 = first
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> command;  // file numbering, 1 = A
  std::uint8_t parameter;
};

// An S3M command byte for a letter (A = 1).
constexpr std::uint8_t S3mCommandByte(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }

// A packed pattern from rows of entries (rows not given are empty).
std::vector<std::uint8_t> PackS3mPattern(const std::vector<std::vector<S3mEntry>>& rows);

struct S3mFile {
  std::string title = "Prism test";
  std::uint16_t flags = 0;
  std::uint16_t tracker_version = 0x1320;
  std::uint8_t global_volume = 64;
  std::uint8_t initial_speed = 6;
  std::uint8_t initial_tempo = 125;
  std::uint8_t master_volume = 0xB0;  // bit 7: stereo
  std::array<std::uint8_t, 32> channel_settings = [] {
    std::array<std::uint8_t, 32> settings{};
    settings.fill(0xFF);
    return settings;
  }();
  std::vector<std::uint8_t> orders;
  std::optional<std::array<std::uint8_t, 32>> pan_table;
  std::vector<S3mInstrument> instruments;
  std::vector<std::vector<std::uint8_t>> patterns;  // packed data without the length word
  bool pad_to_1084 = true;

  // Filled by Build: where the parts went.
  mutable std::vector<std::uint32_t> instrument_offsets;
  mutable std::vector<std::uint32_t> pattern_offsets;
  mutable std::vector<std::uint32_t> sample_offsets;
  mutable std::uint32_t end_of_last_sample = 0;

  std::vector<std::uint8_t> Build() const;
};

// A module that exercises every part of the loader: two enabled channels,
// one sample instrument with a loop, one AdLib instrument, two patterns.
S3mFile SmallS3m();

}  // namespace prism::player::testing
