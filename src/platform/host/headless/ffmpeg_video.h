#pragma once
// A recording made by the ffmpeg program in one pass: YUV 4:2:0 pictures
// at 70 a second on its standard input, the sound as 16-bit stereo PCM on a
// second pipe (its descriptor 3), encoded to H.264 and AAC and put into the
// container the user named as they come. (Two passes, an intermediate
// H.264 file and then a mux with the WAV, took longer for the same file.)

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/host/headless/child_process.h"

namespace prism::host {

// The containers a recording can be written in, by file extension.
enum class VideoContainer { kMp4, kMatroska };
bool ContainerForPath(const std::filesystem::path& path, VideoContainer& container);

// The H.264 quality: x264's constant rate factor, 0 (lossless) to 51.
inline constexpr int kDefaultCrf = 18;
inline constexpr int kMaxCrf = 51;

struct EncoderSettings {
  int width = 1280;
  int height = 960;
  std::uint32_t frames_per_second = 70;
  int crf = kDefaultCrf;
  std::uint32_t sound_rate_hz = 44'100;
  VideoContainer container = VideoContainer::kMatroska;
};

class VideoEncoder {
 public:
  static std::unique_ptr<VideoEncoder> Start(const std::filesystem::path& ffmpeg, const std::filesystem::path& output,
                                             const EncoderSettings& settings, std::string& error);
  // One picture of Yuv420Bytes(width, height). False once the encoder
  // stopped reading; WriteError() says why. One thread writes pictures.
  bool WritePicture(const std::uint8_t* yuv, std::size_t bytes) { return process_->Write(yuv, bytes, kPictures); }
  // Interleaved left, right frames. Another thread may write the sound.
  bool WriteSound(const std::int16_t* frames, std::size_t frame_count) {
    return process_->Write(frames, frame_count * 4, kSound);
  }
  // The reason the first failed write failed, for a message.
  std::string WriteError() const;
  // Whether the encoder reported an error (at its log level, anything it
  // prints is one: a write to its output that failed, most often). It goes
  // on encoding after one, so this is how the recording learns of it at
  // once; Report() says what it was.
  bool failed() const { return failed_; }
  std::string Report() const;
  // Ends both inputs and waits for the encoder; false, and error set, when
  // it did not finish well.
  bool Finish(std::string& error);
  pid_t pid() const { return process_->pid(); }

 private:
  static constexpr int kPictures = 0;
  static constexpr int kSound = 1;
  explicit VideoEncoder(std::unique_ptr<ChildProcess> process);
  // Copies the encoder's messages to standard error and keeps the first.
  void ReadMessages();

  std::unique_ptr<ChildProcess> process_;
  std::atomic<bool> failed_{false};
  mutable std::mutex report_mutex_;
  std::string report_;
  std::thread reader_;

 public:
  ~VideoEncoder();
};

}  // namespace prism::host
