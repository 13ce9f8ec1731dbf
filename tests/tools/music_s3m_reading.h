#pragma once
// An independent reader of S3M file images for the music tests: it decodes
// the header, instrument headers and packed patterns with every offset and
// count checked, and says what is wrong instead of reading past the end.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace prism::artgen::testing {

inline constexpr int kRows = 64;
inline constexpr int kChannelSlots = 32;

struct ReadCell {
  bool present = false;
  std::uint8_t note = 0xFF;
  std::uint8_t instrument = 0;
  int volume = -1;
  std::uint8_t command = 0;
  std::uint8_t parameter = 0;

  bool HasNote() const { return note < 0xFE; }
  char Letter() const { return command == 0 ? '\0' : static_cast<char>('A' + command - 1); }
};

struct ReadPattern {
  std::uint16_t length_word = 0;
  std::size_t packed_bytes = 0;
  std::array<std::array<ReadCell, kChannelSlots>, kRows> rows{};
};

struct ReadSample {
  std::uint8_t type = 0;
  std::uint32_t data_offset = 0;
  std::uint32_t length = 0;
  std::uint32_t loop_begin = 0;
  std::uint32_t loop_end = 0;
  std::uint8_t volume = 0;
  std::uint8_t pack = 0;
  std::uint8_t flags = 0;
  std::uint32_t c2_speed = 0;
  std::string name;
  std::string tag;
  std::vector<std::uint8_t> data;

  bool Looped() const { return (flags & 1) != 0; }
};

struct ReadModule {
  std::string error;
  std::string title;
  std::uint8_t eof_marker = 0;
  std::uint8_t file_type = 0;
  std::uint16_t order_count = 0;
  std::uint16_t instrument_count = 0;
  std::uint16_t pattern_count = 0;
  std::uint16_t flags = 0;
  std::uint16_t tracker_version = 0;
  std::uint16_t sample_format = 0;
  std::string signature;
  std::uint8_t global_volume = 0;
  std::uint8_t initial_speed = 0;
  std::uint8_t initial_tempo = 0;
  std::uint8_t master_volume = 0;
  std::uint8_t default_pan_marker = 0;
  std::array<std::uint8_t, kChannelSlots> channel_settings{};
  std::vector<std::uint8_t> order_bytes;
  std::vector<ReadSample> samples;
  std::vector<ReadPattern> patterns;

  // The order list up to the end marker FFh, without FEh markers.
  std::vector<std::uint8_t> Orders() const;
};

ReadModule ReadS3m(const std::vector<std::uint8_t>& file);

}  // namespace prism::artgen::testing
