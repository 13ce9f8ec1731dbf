// Each channel heard alone, the way prismplay's --solo renders it (the
// player's channel mute and the card leaving the muted voices out of its
// sum): the renders of all channels add up to the full mix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gf1.h"
#include "platform/machine.h"
#include "playback_fixture.h"

namespace prism::player::testing {
namespace {

constexpr int kChannels = 10;

class SoloSum : public PlaybackTest {
 protected:
  // Two seconds of a ten-channel song with only `heard` audible (all when
  // empty), as the card put it out.
  std::vector<double> Render(std::uint32_t heard) {
    std::vector<std::vector<S3mEntry>> rows(64);
    for (int c = 0; c < kChannels; ++c) {
      const auto channel = static_cast<std::uint8_t>(c);
      // Notes a few semitones apart, then slides and new notes at staggered rows.
      rows[0].push_back(S3mEntry{channel, static_cast<std::uint8_t>(0x30 + c), 1, static_cast<std::uint8_t>(20 + 4 * c)});
      rows[static_cast<std::size_t>(4 + c)].push_back(
          S3mEntry{channel, std::nullopt, 0, std::nullopt, S3mCommandByte('D'), 0x03});
      rows[static_cast<std::size_t>(20 + 2 * c)].push_back(S3mEntry{channel, static_cast<std::uint8_t>(0x40 + c), 1, 48});
    }
    // Each render on a freshly booted machine, as prismplay makes it: the
    // same machine times, so the same frames.
    StopPlayback();
    FreeModule();
    Reboot(DefaultSettings());
    Load(MakeSong({rows}, kChannels));
    platform::TheMachine().Audio().Take();
    // After the start, which makes every channel audible.
    Start();
    for (std::uint16_t c = 0; c < 32; ++c) SetChannelMute(c, ((heard >> c) & 1) != 0 ? 0 : 1);
    platform::TheMachine().Card()->SetHeardVoices(heard);
    // Ten full-scale saws would clip at unity gain: a sum that clipped is
    // no sum.
    platform::TheMachine().Card()->SetMasterGain(0.3f);
    RunPeriods(2'000);
    StopPlayback();
    std::vector<double> samples;
    for (const platform::AudioChunk& chunk : platform::TheMachine().Audio().Take()) {
      samples.insert(samples.end(), chunk.frames.begin(), chunk.frames.end());
    }
    for (std::uint16_t c = 0; c < 32; ++c) SetChannelMute(c, 0);
    platform::TheMachine().Card()->SetHeardVoices(0xFFFF'FFFFu);
    return samples;
  }
};

// 10 log10 of the mix's power over the power of what the best scaled sum
// leaves of it.
// From `first` on.
double FittedSnrDb(const std::vector<double>& mix, const std::vector<double>& sum, std::size_t first) {
  double mix_sum = 0, sum_sum = 0, mix_mix = 0;
  const std::size_t n = mix.size();
  for (std::size_t i = first; i < n; ++i) {
    mix_sum += mix[i] * sum[i];
    sum_sum += sum[i] * sum[i];
    mix_mix += mix[i] * mix[i];
  }
  const double scale = mix_sum / sum_sum;
  double error = 0;
  for (std::size_t i = first; i < n; ++i) error += (mix[i] - scale * sum[i]) * (mix[i] - scale * sum[i]);
  return 10 * std::log10(mix_mix / std::max(error, 1e-12));
}

TEST_F(SoloSum, TheRendersOfEachChannelAloneAddUpToTheFullMix) {
  const std::vector<double> mix = Render(0xFFFF'FFFFu);
  ASSERT_GT(mix.size(), 10'000u);
  std::vector<double> sum(mix.size(), 0.0);
  for (int c = 0; c < kChannels; ++c) {
    const std::vector<double> alone = Render(1u << c);
    ASSERT_EQ(alone.size(), mix.size()) << "channel " << c;
    for (std::size_t i = 0; i < mix.size(); ++i) sum[i] += alone[i];
  }
  // StartPlayback puts every voice at the volume floor over the sample at
  // its address: a small step, the same in every render, which the sum
  // counts ten times until the coupling has taken it away (32 ms). The
  // first row starts at 121 ms; the comparison from 250 ms.
  const std::size_t first = 2 * static_cast<std::size_t>(0.25 * 617'400 / 14);
  EXPECT_GE(FittedSnrDb(mix, sum, first), 60.0);
}

}  // namespace
}  // namespace prism::player::testing
