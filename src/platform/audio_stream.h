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
    if (chunks_.empty() || chunks_.back().rate_hz != rate_hz) chunks_.push_back({rate_hz, {}});
    auto& frames = chunks_.back().frames;
    frames.insert(frames.end(), interleaved, interleaved + frame_count * 2);
    total_frames_ += frame_count;
  }
  // Everything made since the last call.
  std::vector<AudioChunk> Take() {
    std::vector<AudioChunk> taken;
    taken.swap(chunks_);
    return taken;
  }
  std::uint64_t total_frames() const { return total_frames_; }

 private:
  std::vector<AudioChunk> chunks_;
  std::uint64_t total_frames_ = 0;
};

}  // namespace prism::platform
