#pragma once
// The machine's sound output: interleaved stereo 16-bit frames at whatever
// rate the sound device runs, in the order they were made. Hosts take them
// and convert them to their own rate.

#include <cstdint>
#include <vector>

namespace prism::platform {

struct AudioChunk {
  std::uint32_t rate_hz = 0;
  std::vector<std::int16_t> frames;  // left, right, left, right, ...
};

class AudioStream {
 public:
  // Called by the sound device, under the machine lock.
  void Append(std::uint32_t rate_hz, const std::int16_t* interleaved, std::size_t frame_count) {
    if (frame_count == 0) return;
    if (used_ == 0 || chunks_[used_ - 1].rate_hz != rate_hz) {
      // A chunk taken before keeps its storage for the next one.
      if (used_ == chunks_.size()) chunks_.emplace_back();
      chunks_[used_].rate_hz = rate_hz;
      chunks_[used_].frames.clear();
      ++used_;
    }
    auto& frames = chunks_[used_ - 1].frames;
    frames.insert(frames.end(), interleaved, interleaved + frame_count * 2);
    total_frames_ += frame_count;
  }
  // Everything made since the last call, copied: a new vector has no
  // storage to give back, so the stream keeps its own for the next sound.
  std::vector<AudioChunk> Take() {
    std::vector<AudioChunk> taken(used_);
    for (std::size_t i = 0; i < used_; ++i) {
      taken[i].rate_hz = chunks_[i].rate_hz;
      taken[i].frames.assign(chunks_[i].frames.begin(), chunks_[i].frames.end());
    }
    used_ = 0;
    return taken;
  }
  // The same into taken, whose storage (like the stream's own) is reused:
  // once the sizes have settled, a host that takes its sound this way on
  // every audio callback allocates nothing. The frames change hands rather
  // than being copied: each chunk gets the storage taken held before, which
  // its next sound clears.
  void TakeInto(std::vector<AudioChunk>& taken) {
    taken.resize(used_);
    for (std::size_t i = 0; i < used_; ++i) {
      taken[i].rate_hz = chunks_[i].rate_hz;
      taken[i].frames.swap(chunks_[i].frames);
    }
    used_ = 0;
  }
  std::uint64_t total_frames() const { return total_frames_; }

 private:
  // The first used_ chunks hold sound; the rest are storage kept.
  std::vector<AudioChunk> chunks_;
  std::size_t used_ = 0;
  std::uint64_t total_frames_ = 0;
};

}  // namespace prism::platform
