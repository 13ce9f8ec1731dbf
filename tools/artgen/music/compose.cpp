#include "music/compose.h"

#include "music/s3m_writer.h"

namespace prism::artgen {
namespace {

constexpr int kChannelCount = 7;
constexpr int kInstrumentCount = 6;
constexpr int kPatternCount = 7;

// Alternating sides: settings 0..7 are left channels, 8..15 right ones.
constexpr std::uint8_t kChannelSettings[kChannelCount] = {0, 8, 1, 9, 2, 10, 3};
constexpr std::uint8_t kOrders[] = {0, 1, 2, 3, 4, 4, 5, 2, 3, 5, 2, 3, 5, 6};

}  // namespace

std::vector<std::uint8_t> ComposeShowModule() {
  S3mSong song;
  song.title = "Prism";
  song.channel_settings.assign(std::begin(kChannelSettings), std::end(kChannelSettings));
  song.orders.assign(std::begin(kOrders), std::end(kOrders));
  for (int i = 0; i < kInstrumentCount; ++i) {
    S3mSample sample;
    sample.name = "silence";
    sample.data.assign(32, 0x80);
    song.samples.push_back(sample);
  }
  for (int p = 0; p < kPatternCount; ++p) {
    S3mPattern pattern(kChannelCount);
    pattern.At(0, 6).command = S3mCommand('A');
    pattern.At(0, 6).parameter = 5;
    if (p == kPatternCount - 1) {
      pattern.At(12, 6).command = S3mCommand('A');
      pattern.At(12, 6).parameter = 64;
    }
    song.patterns.push_back(pattern);
  }
  return WriteS3m(song);
}

}  // namespace prism::artgen
