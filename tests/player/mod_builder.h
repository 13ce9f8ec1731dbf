#pragma once
// Small MOD files built in code, laid out as a tracker writes them: the
// title, 31 sample headers, song length, restart byte and 128 orders, the
// signature, the patterns (64 rows x channels x 4 bytes) and the sample
// data one after the other.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prism::player::testing {

struct ModSample {
  std::string name;
  // The bytes written into the file for this sample (signed 8-bit).
  std::vector<std::uint8_t> data;
  // Length word of the header; data.size() / 2 when not given.
  std::optional<std::uint16_t> length_words;
  std::uint8_t fine_tune = 0;  // low nibble, signed
  std::uint8_t volume = 64;
  std::uint16_t loop_start_words = 0;
  std::uint16_t loop_length_words = 1;  // 1: no loop
};

// The four bytes of a cell.
std::array<std::uint8_t, 4> ModCellBytes(std::uint16_t period, std::uint8_t instrument, std::uint8_t effect,
                                         std::uint8_t parameter);

struct ModPattern {
  explicit ModPattern(std::uint16_t channels_) : channels(channels_), bytes(64u * channels_ * 4, 0) {}
  void Set(std::uint16_t row, std::uint16_t channel, std::uint16_t period, std::uint8_t instrument,
           std::uint8_t effect = 0, std::uint8_t parameter = 0);
  std::uint16_t channels;
  std::vector<std::uint8_t> bytes;
};

struct ModFile {
  std::string title = "Prism test";
  std::string signature = "M.K.";
  std::uint16_t channels = 4;  // the channel count the patterns are laid out for
  std::uint8_t song_length = 1;
  std::uint8_t restart = 0x7F;
  std::array<std::uint8_t, 128> orders{};
  std::vector<ModSample> samples;  // up to 31; the rest are empty
  // Patterns as written; patterns the orders name but not given here are
  // written empty, so the file has as many as the order table asks for.
  std::vector<ModPattern> patterns;

  // Filled by Build.
  mutable std::vector<std::uint32_t> sample_offsets;
  mutable std::uint32_t end_of_samples = 0;

  std::vector<std::uint8_t> Build() const;
};

// Four channels, two patterns, a looped sample, a plain one and an empty
// slot.
ModFile SmallMod();

}  // namespace prism::player::testing
