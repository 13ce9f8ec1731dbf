// The hosts' sound path: the machine's frames at the card's rate converted to
// 44,100 Hz, and the recorder's track held to the length of machine time.

#include <gtest/gtest.h>
#include <soxr.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/host/audio_resampler.h"
#include "platform/host/headless/timed_audio_track.h"

namespace prism::host {
namespace {

using platform::AudioChunk;
using platform::kPitInputHz;
using platform::Ticks;

// A stereo tone at rate_hz, frames first to first + count of it.
AudioChunk Tone(std::uint32_t rate_hz, double tone_hz, std::uint64_t first, std::size_t count) {
  AudioChunk chunk{rate_hz, {}};
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(first + i) / rate_hz;
    const auto v = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * tone_hz * t)));
    chunk.frames.push_back(v);
    chunk.frames.push_back(static_cast<std::int16_t>(-v));
  }
  return chunk;
}

// Sign changes of the left channel.
int Crossings(const std::vector<std::int16_t>& frames, std::size_t first, std::size_t end) {
  int crossings = 0;
  for (std::size_t i = first + 1; i < end; ++i) {
    if ((frames[2 * i - 2] < 0) != (frames[2 * i] < 0)) ++crossings;
  }
  return crossings;
}

TEST(AudioResamplerTest, KeepsLengthAndPitchAtEveryCardRate) {
  // The card's output rate depends on its active voices; the show's range.
  for (const std::uint32_t rate : {19'293u, 22'050u, 32'000u, 44'100u, 48'000u}) {
    SCOPED_TRACE(rate);
    AudioResampler resampler;
    std::vector<std::int16_t> out;
    const std::size_t seconds = 2;
    // Uneven pieces, as the machine hands them over.
    std::uint64_t made = 0;
    for (std::size_t piece = 0; made < seconds * rate; ++piece) {
      const std::size_t count = std::min<std::uint64_t>(97 + piece % 500, seconds * rate - made);
      resampler.Convert(Tone(rate, 1000.0, made, count), out);
      made += count;
    }
    resampler.Flush(out);
    const std::size_t frames = out.size() / 2;
    EXPECT_NEAR(static_cast<double>(frames), seconds * 44'100.0, 2.0);
    // 1 kHz: 2,000 sign changes a second, counted away from the edges.
    EXPECT_NEAR(Crossings(out, 4410, 4410 + 44'100), 2000, 2);
    // Right is the left inverted, also after conversion.
    EXPECT_NEAR(out[2 * 20'000], -out[2 * 20'000 + 1], 1);
  }
}

TEST(AudioResamplerTest, RateChangeLosesNoSound) {
  AudioResampler resampler;
  std::vector<std::int16_t> out;
  resampler.Convert(Tone(19'293, 500.0, 0, 19'293), out);
  resampler.Convert(Tone(44'100, 500.0, 44'100, 44'100), out);
  resampler.Convert(Tone(32'000, 500.0, 64'000, 32'000), out);
  resampler.Flush(out);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 3 * 44'100.0, 3.0);
}

// The converter hands libsoxr its frames as floats and rounds the output
// itself; the frames must be what libsoxr's own 16-bit conversion gives, in
// one piece, without dither. The sound clips at full scale (a square's
// overshoot) and has noise, and comes in uneven pieces.
TEST(AudioResamplerTest, FramesAreLibsoxrsOwnSixteenBitConversion) {
  for (const std::uint32_t rate : {19'293u, 28'064u, 48'000u}) {
    SCOPED_TRACE(rate);
    std::mt19937 random(rate);
    std::vector<std::int16_t> in;
    for (std::uint32_t i = 0; i < rate; ++i) {
      const bool high = (i / 40) % 2 == 0;
      in.push_back(high ? 32767 : -32768);
      in.push_back(static_cast<std::int16_t>(random() & 0x7fff) - 16384);
    }
    AudioResampler resampler;
    std::vector<std::int16_t> out;
    for (std::size_t first = 0, piece = 0; first < rate; ++piece) {
      const std::size_t count = std::min<std::size_t>(1 + piece * 37 % 3001, rate - first);
      AudioChunk chunk{rate, {in.begin() + 2 * first, in.begin() + 2 * (first + count)}};
      resampler.Convert(chunk, out);
      first += count;
    }
    resampler.Flush(out);

    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // A second of sound at 44,100 Hz, with room to spare.
    std::vector<std::int16_t> expected(2 * 2 * 44'100);
    std::size_t expected_frames = 0;
    ASSERT_EQ(soxr_oneshot(rate, 44'100, 2, in.data(), rate, nullptr, expected.data(), expected.size() / 2,
                           &expected_frames, &io, &quality, nullptr),
              nullptr);
    expected.resize(2 * expected_frames);
    ASSERT_EQ(out.size(), expected.size());
    std::size_t clipped = 0, differing = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      clipped += expected[i] == 32767 || expected[i] == -32768;
      differing += out[i] != expected[i];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(clipped, 100u);
  }
}

Ticks RefreshTime(std::uint64_t k) { return (k * kPitInputHz + 69) / 70; }

struct TrackRecording {
  std::vector<std::int16_t> frames;
  TimedAudioTrack track{[this](const std::int16_t* data, std::size_t count) {
    frames.insert(frames.end(), data, data + count * 2);
  }};
};

// A card that runs from start at rate_hz and hands over what it made up to
// each refresh, for refreshes 1 to count; then the track ends.
void Record(TrackRecording& recording, std::uint32_t rate_hz, Ticks start, std::uint64_t count, Ticks end) {
  std::uint64_t made = start * rate_hz / kPitInputHz;
  const std::uint64_t first = made;
  for (std::uint64_t k = 1; k <= count; ++k) {
    const Ticks now = RefreshTime(k);
    std::vector<AudioChunk> chunks;
    if (now > start) {
      const std::uint64_t due = now * rate_hz / kPitInputHz;
      chunks.push_back(Tone(rate_hz, 1000.0, made - first, due - made));
      made = due;
    }
    recording.track.Advance(chunks, now);
  }
  recording.track.Finish(end);
}

// The first frame whose right channel is clearly sounding.
std::size_t Onset(const std::vector<std::int16_t>& frames) {
  std::size_t i = 0;
  while (i < frames.size() / 2 && std::abs(frames[2 * i + 1]) < 300) ++i;
  return i;
}

TEST(TimedAudioTrackTest, WithoutSoundTheTrackIsSilenceOfTheMachineTime) {
  for (const std::uint64_t refreshes : {1u, 70u, 1234u}) {
    TrackRecording recording;
    for (std::uint64_t k = 1; k <= refreshes; ++k) {
      recording.track.Advance({}, RefreshTime(k));
      ASSERT_EQ(recording.track.frames_written(), TimedAudioTrack::FramesAt(RefreshTime(k)));
    }
    const Ticks end = RefreshTime(refreshes) + 12'345;
    recording.track.Finish(end);
    EXPECT_EQ(recording.track.frames_written(), end * 44'100 / kPitInputHz);
    EXPECT_EQ(recording.frames.size() / 2, recording.track.frames_written());
    for (const std::int16_t v : recording.frames) ASSERT_EQ(v, 0);
  }
}

TEST(TimedAudioTrackTest, SoundIsLaidEndToEndWithoutGaps) {
  for (const std::uint32_t rate : {19'293u, 32'000u, 44'100u}) {
    SCOPED_TRACE(rate);
    const Ticks end = RefreshTime(140) + 1000;
    TrackRecording recording;
    Record(recording, rate, 0, 140, end);
    EXPECT_EQ(recording.frames.size() / 2, end * 44'100 / kPitInputHz);
    // Two silent frames in a row never happen inside a 1 kHz tone of this
    // level; they would be silence put in.
    const std::size_t sounding_end = RefreshTime(140) * 44'100 / kPitInputHz - 100;
    for (std::size_t i = 100; i < sounding_end; ++i) {
      ASSERT_FALSE(recording.frames[2 * i] == 0 && recording.frames[2 * i + 2] == 0) << "silence at frame " << i;
    }
    // No frame lost or doubled: 2,000 sign changes a second.
    EXPECT_NEAR(Crossings(recording.frames, 44'100, 88'200), 2000, 2);
  }
}

TEST(TimedAudioTrackTest, SoundThatStartsLateIsPlacedAtItsTime) {
  for (const std::uint32_t rate : {19'293u, 44'100u}) {
    SCOPED_TRACE(rate);
    // The card starts at 0.5 s; before that the machine made nothing.
    const Ticks start = RefreshTime(35);
    TrackRecording recording;
    Record(recording, rate, start, 70, RefreshTime(70));
    EXPECT_NEAR(static_cast<double>(Onset(recording.frames)), static_cast<double>(start * 44'100 / kPitInputHz), 3.0);
  }
}

TEST(TimedAudioTrackTest, SoundAfterAPauseIsPlacedAtItsTime) {
  // Sound for 0.2 s, nothing for 0.3 s, sound again: the second stretch
  // starts at 0.5 s of the track.
  TrackRecording recording;
  const std::uint32_t rate = 22'050;
  std::uint64_t made = 0;
  for (std::uint64_t k = 1; k <= 70; ++k) {
    const Ticks now = RefreshTime(k);
    const std::uint64_t due = now * rate / kPitInputHz;
    std::vector<AudioChunk> chunks;
    if (k <= 14 || k > 35) chunks.push_back(k <= 14 ? Tone(rate, 1000.0, made, due - made) : Tone(rate, 1000.0, 0, due - made));
    made = due;
    recording.track.Advance(chunks, now);
  }
  recording.track.Finish(RefreshTime(70));
  std::vector<std::int16_t> second(recording.frames.begin() + 2 * 15'000, recording.frames.end());
  EXPECT_NEAR(static_cast<double>(15'000 + Onset(second)), static_cast<double>(RefreshTime(35) * 44'100 / kPitInputHz), 3.0);
  EXPECT_EQ(recording.frames.size() / 2, RefreshTime(70) * 44'100 / kPitInputHz);
}

}  // namespace
}  // namespace prism::host
