#pragma once
// The sound between the machine and an audio device: converted frames wait
// here until the device asks for them. The converter hands out its frames in
// uneven portions, so playing starts (and after running dry, starts again)
// only once a small cushion is queued; a short request is made up with
// silence rather than waiting, since the device cannot wait. The frames wait
// in a ring of the limit's size, made once: the audio thread never
// allocates here.

#include <cstdint>
#include <vector>

namespace prism::host {

class PlaybackBuffer {
 public:
  // cushion_frames: queued beyond a request before playing starts;
  // limit_frames: at most this many wait (the oldest go), which bounds the
  // delay if more ever comes than the device takes.
  PlaybackBuffer(std::size_t cushion_frames, std::size_t limit_frames)
      : cushion_(cushion_frames), ring_(limit_frames * 2) {}

  void Push(const std::int16_t* frames, std::size_t frame_count);
  // Fills frame_count frames of out (interleaved stereo).
  void Pop(std::int16_t* out, std::size_t frame_count);

  std::size_t queued_frames() const { return queued_; }
  bool playing() const { return playing_; }
  // Times a request found the sound running dry while playing.
  std::uint64_t underruns() const { return underruns_; }

 private:
  std::size_t limit() const { return ring_.size() / 2; }

  std::size_t cushion_;
  std::vector<std::int16_t> ring_;
  // The oldest queued frame's place in the ring, and how many are queued.
  std::size_t head_ = 0;
  std::size_t queued_ = 0;
  bool playing_ = false;
  std::uint64_t underruns_ = 0;
};

}  // namespace prism::host
