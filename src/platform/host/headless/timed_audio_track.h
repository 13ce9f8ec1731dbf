#pragma once
// The recorder's sound track: the machine's sound converted to 44,100 Hz and
// laid on a track as long as machine time.
//
// A sound device makes its frames in step with machine time, so the frames
// taken at a refresh end at that refresh. The track therefore places the
// start of a stretch of sound at its machine time (silence before it where
// the machine made none) and then lays the converter's output end to end,
// never padding inside a stretch: the converter hands out its frames in
// uneven portions, and silence put into every shortfall would be heard as
// clicks. A stretch ends when the machine makes no sound for a while. At the
// end the track is cut or padded to exactly 44,100 x ticks / 1,193,182
// frames, so that sound and video end together.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio_stream.h"
#include "platform/host/audio_resampler.h"
#include "platform/types.h"

namespace prism::host {

class TimedAudioTrack {
 public:
  // Receives the track's frames in order (interleaved stereo).
  using Writer = std::function<void(const std::int16_t* frames, std::size_t frame_count)>;

  // Refreshes without sound after which a stretch of sound is over and
  // silence fills the track up to machine time.
  static constexpr int kQuietRefreshes = 4;
  // Sound that starts this much later than the stretch before it ended
  // starts a stretch of its own.
  static constexpr double kGapFrames = kHostAudioRateHz / 100.0;

  explicit TimedAudioTrack(Writer writer) : writer_(std::move(writer)) {}

  // Frames due at machine time t.
  static std::uint64_t FramesAt(platform::Ticks t) { return t * kHostAudioRateHz / platform::kPitInputHz; }

  // The machine's sound since the last call, taken at machine time now.
  void Advance(const std::vector<platform::AudioChunk>& chunks, platform::Ticks now);
  // Drains the converter and ends the track at exactly FramesAt(end).
  void Finish(platform::Ticks end);

  std::uint64_t frames_written() const { return written_; }

 private:
  std::uint64_t QueuedEnd() const { return written_ + (pending_.size() - pending_first_) / 2; }
  void EndStretch();
  void PadTo(std::uint64_t position);
  void WriteDue(std::uint64_t due);

  Writer writer_;
  AudioResampler resampler_;
  // Converted frames not written yet (interleaved), from pending_first_ on.
  std::vector<std::int16_t> pending_;
  std::size_t pending_first_ = 0;
  std::uint64_t written_ = 0;
  // Where on the track the current stretch of sound ends, counting the
  // frames the converter still holds; negative when no stretch is open.
  double stretch_end_ = -1;
  int quiet_refreshes_ = 0;
};

}  // namespace prism::host
