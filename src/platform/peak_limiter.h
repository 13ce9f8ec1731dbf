#pragma once
// A gentle peak limiter for stereo frames in 16-bit units, for sums that may
// pass full scale. It does nothing to frames that stay within full scale;
// before a frame that would pass it, the gain of both sides glides down in a
// straight line over the look-ahead to exactly what keeps that frame at full
// scale, and afterwards it recovers with an 80 ms time constant. The shape
// of the wave is kept, so a peak is turned down instead of flattened: no
// clipped samples and none of the hard clip's harmonics.
//
// The output is the input delayed by the look-ahead, kLookAheadFrames
// frames.

#include <array>
#include <cstdint>

namespace prism::platform {

class PeakLimiter {
 public:
  static constexpr std::uint32_t kLookAheadFrames = 32;
  static constexpr float kFullScale = 32767.0f;
  static constexpr double kReleaseSeconds = 0.080;

  PeakLimiter();
  // Sets the release for frames at this rate.
  void SetFrameRate(double rate_hz);
  // Takes one frame (left, right) and gives back, in its place, the frame
  // kLookAheadFrames earlier with its gain applied.
  void Process(float frame[2]);
  // Process for each of count interleaved frames, in place. While nothing
  // in the window needs limiting (most of the time) a frame only passes
  // through the delay, which this does without the per-frame gain work.
  void ProcessFrames(float* frames, std::uint32_t count);

  // No frame of the window needs a gain below 1 and the gain is back at 1:
  // a frame within full scale leaves everything as it is but the delay.
  bool Idle() const { return since_peak_ == kRing && gain_ == 1.0f; }
  // For a caller that does an idle limiter's delay itself: the
  // kLookAheadFrames frames waiting to be given out, oldest first, and their
  // replacement after frames that were all within full scale.
  void CopyWaitingFrames(float* to) const;
  void ReplaceWaitingFrames(const float* from);

  // Frames given out at a gain below 1, and the lowest gain, since creation.
  std::uint64_t limited_frames() const { return limited_frames_; }
  float lowest_gain() const { return lowest_gain_; }

 private:
  static constexpr std::uint32_t kRing = kLookAheadFrames + 1;
  // The delay of a whole block at a time, at most this many frames.
  static constexpr std::uint32_t kMaxBlockFrames = 256;
  // The frames before the first with a side past full scale (a NaN is
  // within).
  static std::uint32_t FramesWithinFullScale(const float* frames, std::uint32_t count);
  // An idle limiter's delay of count frames whose every side is within full
  // scale, in place.
  void DelayBlock(float* frames, std::uint32_t count);
  std::array<float, 2 * kRing> frames_{};
  // The gain each frame needs to stay within full scale (1 for most), each
  // kept twice, at its slot and kRing after it: the window from the oldest
  // frame then lies in one piece.
  std::array<float, 2 * kRing> needed_{};
  std::uint32_t newest_ = 0;
  // Frames since one needed a gain below 1: none in the window once it
  // passes the look-ahead, and the gain is back at 1.
  std::uint32_t since_peak_ = kRing;
  float gain_ = 1.0f;
  float release_ = 0.0f;
  std::uint64_t limited_frames_ = 0;
  float lowest_gain_ = 1.0f;
};

}  // namespace prism::platform
