/*
 * Queues stereo frames in a ring: Push writes behind the newest frame and Pop reads from the
 * oldest. Both move head_ and queued_, which count frames, so ring indexes are doubled.
 */
#include "platform/host/playback_buffer.h"

#include <algorithm>

namespace prism::host {

void PlaybackBuffer::Push(const std::int16_t* frames, std::size_t frame_count) {
  const std::size_t limit = this->limit();
  if (limit == 0) return;
  // Only the newest limit frames can stay; older ones of what is queued go
  // to make room.
  if (frame_count > limit) {
    frames += (frame_count - limit) * 2;
    frame_count = limit;
  }
  const std::size_t dropped = queued_ + frame_count > limit ? queued_ + frame_count - limit : 0;
  head_ = (head_ + dropped) % limit;
  queued_ -= dropped;
  // With limit 8, head_ 0 and 6 queued, pushing 4 drops 2: head_ becomes 2, and writing starts at
  // 6. Two frames fit before the end and two wrap to the start.
  std::size_t at = (head_ + queued_) % limit;
  const std::size_t first = std::min(frame_count, limit - at);
  std::copy_n(frames, first * 2, ring_.begin() + static_cast<std::ptrdiff_t>(at * 2));
  std::copy_n(frames + first * 2, (frame_count - first) * 2, ring_.begin());
  queued_ += frame_count;
}

void PlaybackBuffer::Pop(std::int16_t* out, std::size_t frame_count) {
  if (!playing_ && queued_ >= frame_count + cushion_) playing_ = true;
  std::size_t taken = 0;
  if (playing_) {
    const std::size_t limit = this->limit();
    taken = std::min(frame_count, queued_);
    const std::size_t first = std::min(taken, limit - head_);
    std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(head_ * 2), first * 2, out);
    std::copy_n(ring_.begin(), (taken - first) * 2, out + first * 2);
    // With a limit of zero nothing is ever taken, so this test also avoids a modulo by zero.
    if (taken > 0) head_ = (head_ + taken) % limit;
    queued_ -= taken;
    // Ran dry: wait for the cushion again before the next sound.
    if (taken < frame_count) {
      playing_ = false;
      ++underruns_;
    }
  }
  std::fill(out + taken * 2, out + frame_count * 2, std::int16_t{0});
}

}  // namespace prism::host
