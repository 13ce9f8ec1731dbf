#pragma once

// A writer for Scream Tracker 3 modules: the song as plain data in, the file
// image out. It knows the file layout (header, order list, parapointers,
// instrument headers, packed patterns, sample data on paragraph boundaries);
// what the song contains is the composer's business.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace prism::artgen {

inline constexpr int kS3mRowsPerPattern = 64;
inline constexpr std::uint8_t kS3mNoNote = 0xFF;
inline constexpr std::uint8_t kS3mNoteCut = 0xFE;
inline constexpr std::uint8_t kS3mOrderEnd = 0xFF;
inline constexpr std::uint8_t kS3mChannelUnused = 0xFF;

// S3M note byte: octave in the high nibble, semitone (0 = C) in the low one.
constexpr std::uint8_t S3mNote(int octave, int semitone) {
  return static_cast<std::uint8_t>((octave << 4) | semitone);
}

// Effect letters as the file stores them: A is 1.
constexpr std::uint8_t S3mCommand(char letter) {
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}

struct S3mCell {
  std::uint8_t note = kS3mNoNote;
  // 1-based instrument number, 0 for none.
  std::uint8_t instrument = 0;
  bool has_volume = false;
  std::uint8_t volume = 0;
  // S3mCommand letter, 0 for none.
  std::uint8_t command = 0;
  std::uint8_t parameter = 0;

  bool Empty() const { return note == kS3mNoNote && instrument == 0 && !has_volume && command == 0; }
};

class S3mPattern {
 public:
  explicit S3mPattern(int channel_count)
      : channel_count_(channel_count),
        cells_(static_cast<std::size_t>(channel_count) * kS3mRowsPerPattern) {}

  int channel_count() const { return channel_count_; }
  S3mCell& At(int row, int channel) { return cells_[Index(row, channel)]; }
  const S3mCell& At(int row, int channel) const { return cells_[Index(row, channel)]; }

 private:
  std::size_t Index(int row, int channel) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(channel_count_) +
           static_cast<std::size_t>(channel);
  }

  int channel_count_;
  std::vector<S3mCell> cells_;
};

struct S3mSample {
  std::string name;
  // Unsigned 8-bit PCM, 80h is silence.
  std::vector<std::uint8_t> data;
  bool looped = false;
  std::uint32_t loop_begin = 0;
  std::uint32_t loop_end = 0;
  std::uint8_t volume = 64;
  // Playback rate of note C-4.
  std::uint32_t c2_speed = 8363;
};

struct S3mSong {
  std::string title;
  // One setting per file channel (0..7 left, 8..15 right); the rest of the 32
  // slots are written as unused.
  std::vector<std::uint8_t> channel_settings;
  // Default pan positions (0 left .. 15 right) by file channel, written as
  // the header's pan table; empty writes none, and the player's stereo
  // spread places each channel by its side instead.
  std::vector<std::uint8_t> pan_positions;
  // Pattern numbers; the writer does not add the end marker.
  std::vector<std::uint8_t> orders;
  std::vector<S3mSample> samples;
  std::vector<S3mPattern> patterns;
  std::uint8_t global_volume = 64;
  std::uint8_t initial_speed = 6;
  std::uint8_t initial_tempo = 125;
  // Bit 7 selects stereo; the low bits are the mixing level of a sound
  // blaster, which a wavetable card ignores.
  std::uint8_t master_volume = 0xB0;
};

// True when the four bytes are one of the signatures by which a 31-instrument
// MOD file is recognised at offset 1080.
bool IsModSignature(const std::uint8_t* four_bytes);

// The file image. Bytes 1080..1083 never form a MOD signature: when they
// would, the block that covers them starts after them and they stay zero.
std::vector<std::uint8_t> WriteS3m(const S3mSong& song);

// The packed form of one pattern, without its length word.
std::vector<std::uint8_t> PackS3mPattern(const S3mPattern& pattern);

}  // namespace prism::artgen
