#pragma once
// A 16-bit stereo PCM WAV file written as the sound comes; the sizes in its
// header are filled in when it is closed.

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace prism::host {

class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool Open(const std::filesystem::path& path, std::uint32_t rate_hz);
  // Interleaved left, right frames.
  bool Write(const std::int16_t* frames, std::size_t frame_count);
  bool WriteSilence(std::size_t frame_count);
  // Completes the header; false when anything failed since Open.
  bool Close();
  std::uint64_t frames_written() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  std::uint32_t rate_hz_ = 0;
  std::uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace prism::host
