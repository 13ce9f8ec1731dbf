#pragma once
// The video side of a recording, done by the ffmpeg program: raw RGB24
// frames at 70 a second go down a pipe into an H.264 encoder writing an
// intermediate file, and at the end a second run puts that video and the
// WAV sound track into the container the user named (video copied, sound
// encoded as AAC).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/headless/child_process.h"

namespace prism::host {

// The containers a recording can be written in, by file extension.
enum class VideoContainer { kMp4, kMatroska };
bool ContainerForPath(const std::filesystem::path& path, VideoContainer& container);

class VideoEncoder {
 public:
  static std::unique_ptr<VideoEncoder> Start(const std::filesystem::path& ffmpeg, const std::filesystem::path& output,
                                             int width, int height, std::uint32_t frames_per_second,
                                             std::string& error);
  // One picture of width x height x 3 bytes. False once the encoder failed.
  bool Write(const std::uint8_t* rgb, std::size_t bytes) { return process_->Write(rgb, bytes); }
  // Ends the input and waits for the encoder; false, and error set, when it
  // did not finish well.
  bool Finish(std::string& error);
  pid_t pid() const { return process_->pid(); }

 private:
  explicit VideoEncoder(std::unique_ptr<ChildProcess> process) : process_(std::move(process)) {}
  std::unique_ptr<ChildProcess> process_;
};

// Runs ffmpeg once to put video and sound into output. False, and error set,
// on failure.
bool MuxRecording(const std::filesystem::path& ffmpeg, const std::filesystem::path& video,
                  const std::filesystem::path& sound, const std::filesystem::path& output, VideoContainer container,
                  std::string& error);

}  // namespace prism::host
