#include "platform/host/headless/timed_audio_track.h"

#include <algorithm>
#include <cmath>

namespace prism::host {

void TimedAudioTrack::Advance(const std::vector<platform::AudioChunk>& chunks, platform::Ticks now) {
  const std::uint64_t due = FramesAt(now);
  double incoming = 0;
  for (const platform::AudioChunk& chunk : chunks) {
    if (chunk.rate_hz != 0) incoming += static_cast<double>(chunk.frames.size() / 2) * kHostAudioRateHz / chunk.rate_hz;
  }
  if (incoming == 0) {
    if (stretch_end_ >= 0 && ++quiet_refreshes_ > kQuietRefreshes) EndStretch();
    if (stretch_end_ < 0) PadTo(due);
    WriteDue(due);
    return;
  }
  quiet_refreshes_ = 0;
  // The sound ends now, so it started this long ago.
  const double start = static_cast<double>(due) - incoming;
  if (stretch_end_ >= 0 && start > stretch_end_ + kGapFrames) EndStretch();
  if (stretch_end_ < 0) {
    PadTo(static_cast<std::uint64_t>(std::max(0.0, std::floor(start))));
    stretch_end_ = static_cast<double>(QueuedEnd());
  }
  for (const platform::AudioChunk& chunk : chunks) resampler_.Convert(chunk, pending_);
  stretch_end_ += incoming;
  WriteDue(due);
}

void TimedAudioTrack::Finish(platform::Ticks end) {
  EndStretch();
  const std::uint64_t due = FramesAt(end);
  PadTo(due);
  WriteDue(due);
  // What the converter gave beyond the end is dropped.
  pending_.clear();
  pending_first_ = 0;
}

void TimedAudioTrack::EndStretch() {
  resampler_.Flush(pending_);
  stretch_end_ = -1;
  quiet_refreshes_ = 0;
}

void TimedAudioTrack::PadTo(std::uint64_t position) {
  const std::uint64_t end = QueuedEnd();
  if (position > end) pending_.insert(pending_.end(), static_cast<std::size_t>(position - end) * 2, 0);
}

void TimedAudioTrack::WriteDue(std::uint64_t due) {
  // Never ahead of machine time: what is not due yet waits.
  const std::size_t available = (pending_.size() - pending_first_) / 2;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(available, due > written_ ? due - written_ : 0));
  if (count > 0) {
    writer_(pending_.data() + pending_first_, count);
    written_ += count;
    pending_first_ += count * 2;
  }
  // Keep the buffer from growing: move the rest to the front now and then.
  if (pending_first_ == pending_.size()) {
    pending_.clear();
    pending_first_ = 0;
  } else if (pending_first_ > 65'536) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_first_));
    pending_first_ = 0;
  }
}

}  // namespace prism::host
