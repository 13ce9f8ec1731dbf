#include "platform/host/headless/ffmpeg_video.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace prism::host {

namespace {

// Errors only: the recorder prints its own progress.
const std::vector<std::string> kQuiet = {"-hide_banner", "-nostats", "-loglevel", "error"};

// As "file:" URLs, names that start with a dash or hold a colon stay names.
std::string FileUrl(const std::filesystem::path& path) { return "file:" + path.string(); }

std::vector<std::string> Quiet(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kQuiet.begin(), kQuiet.end());
  return arguments;
}

}  // namespace

bool ContainerForPath(const std::filesystem::path& path, VideoContainer& container) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".mp4") {
    container = VideoContainer::kMp4;
    return true;
  }
  if (extension == ".mkv") {
    container = VideoContainer::kMatroska;
    return true;
  }
  return false;
}

std::unique_ptr<VideoEncoder> VideoEncoder::Start(const std::filesystem::path& ffmpeg,
                                                  const std::filesystem::path& output, int width, int height,
                                                  std::uint32_t frames_per_second, std::string& error) {
  // yuv420p is what players everywhere decode; the blended picture has no
  // detail finer than a line pair, which the chroma subsampling keeps. The
  // quality is set by the rate factor; the faster preset only costs file
  // size, and encodes about twice as fast as "veryfast".
  const std::vector<std::string> arguments = Quiet({
      "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
      "-video_size", std::to_string(width) + "x" + std::to_string(height),
      "-framerate", std::to_string(frames_per_second), "-i", "pipe:0",
      "-c:v", "libx264", "-preset", "superfast", "-crf", "18", "-pix_fmt", "yuv420p",
      "-f", "matroska", FileUrl(output),
  });
  auto process = ChildProcess::Start(ffmpeg, arguments, true, error);
  if (!process) return nullptr;
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(process)));
}

bool VideoEncoder::Finish(std::string& error) {
  const int status = process_->Wait();
  if (status == 0) return true;
  error = "the video encoder (ffmpeg) failed with status " + std::to_string(status);
  return false;
}

bool MuxRecording(const std::filesystem::path& ffmpeg, const std::filesystem::path& video,
                  const std::filesystem::path& sound, const std::filesystem::path& output, VideoContainer container,
                  std::string& error) {
  std::vector<std::string> arguments = Quiet({
      "-nostdin", "-y", "-i", FileUrl(video), "-i", FileUrl(sound),
      "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k",
  });
  if (container == VideoContainer::kMp4) {
    arguments.insert(arguments.end(), {"-movflags", "+faststart", "-f", "mp4"});
  } else {
    arguments.insert(arguments.end(), {"-f", "matroska"});
  }
  arguments.push_back(FileUrl(output));
  auto process = ChildProcess::Start(ffmpeg, arguments, false, error);
  if (!process) return false;
  const int status = process->Wait();
  if (status == 0) return true;
  error = "putting video and sound together (ffmpeg) failed with status " + std::to_string(status);
  return false;
}

}  // namespace prism::host
