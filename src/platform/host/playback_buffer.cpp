#include "platform/host/playback_buffer.h"

#include <algorithm>

namespace prism::host {

void PlaybackBuffer::Push(const std::int16_t* frames, std::size_t frame_count) {
  samples_.insert(samples_.end(), frames, frames + frame_count * 2);
  if (samples_.size() > limit_ * 2) samples_.erase(samples_.begin(), samples_.end() - static_cast<std::ptrdiff_t>(limit_ * 2));
}

void PlaybackBuffer::Pop(std::int16_t* out, std::size_t frame_count) {
  if (!playing_ && queued_frames() >= frame_count + cushion_) playing_ = true;
  std::size_t taken = 0;
  if (playing_) {
    taken = std::min(frame_count, queued_frames());
    std::copy_n(samples_.begin(), taken * 2, out);
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(taken * 2));
    // Ran dry: wait for the cushion again before the next sound.
    if (taken < frame_count) {
      playing_ = false;
      ++underruns_;
    }
  }
  std::fill(out + taken * 2, out + frame_count * 2, std::int16_t{0});
}

}  // namespace prism::host
