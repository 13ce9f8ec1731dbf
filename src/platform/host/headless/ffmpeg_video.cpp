#include "platform/host/headless/ffmpeg_video.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace prism::host {

namespace {

// Errors only: the recorder prints its own progress.
const std::vector<std::string> kQuiet = {"-hide_banner", "-nostats", "-loglevel", "error"};

// As "file:" URLs, names that start with a dash or hold a colon stay names.
std::string FileUrl(const std::filesystem::path& path) { return "file:" + path.string(); }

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
                                                  const std::filesystem::path& output,
                                                  const EncoderSettings& settings, std::string& error) {
  std::vector<std::string> arguments = kQuiet;
  // The picture: the recorder's own 4:2:0 conversion (BT.709, limited
  // range), said so in the stream. The blended picture has no detail finer
  // than a line pair, which the chroma subsampling keeps.
  arguments.insert(arguments.end(), {
      "-nostdin", "-y",
      "-f", "rawvideo", "-pix_fmt", "yuv420p", "-color_range", "tv", "-colorspace", "bt709",
      "-color_primaries", "bt709", "-color_trc", "bt709",
      "-video_size", std::to_string(settings.width) + "x" + std::to_string(settings.height),
      "-framerate", std::to_string(settings.frames_per_second), "-thread_queue_size", "64",
      // Both inputs are fully described: nothing to probe. ffmpeg opens
      // them one after the other, and probing the sound would wait for
      // seconds of it while the pictures, unread, hold the machine still.
      "-probesize", "32", "-analyzeduration", "0", "-i", "pipe:0",
      "-f", "s16le", "-ar", std::to_string(settings.sound_rate_hz), "-ac", "2", "-thread_queue_size", "1024",
      "-probesize", "32", "-analyzeduration", "0", "-i", "pipe:3",
      "-map", "0:v:0", "-map", "1:a:0",
      // At the same rate factor the fastest preset holds the quality of the
      // slower ones on the show (45.6 dB PSNR against 45.8 for "superfast"
      // and 45.5 for "veryfast" over 700 frames) for half the encoder's
      // time of "superfast"; it costs a fifth more bitrate.
      "-c:v", "libx264", "-preset", "ultrafast", "-crf", std::to_string(settings.crf),
      "-c:a", "aac", "-b:a", "192k",
      // Every packet goes to the file as it is made: a write the file
      // refuses is reported at once, not when a buffer fills seconds later.
      "-flush_packets", "1",
  });
  if (settings.container == VideoContainer::kMp4) {
    arguments.insert(arguments.end(), {"-movflags", "+faststart", "-f", "mp4"});
  } else {
    arguments.insert(arguments.end(), {"-f", "matroska"});
  }
  arguments.push_back(FileUrl(output));
  auto process = ChildProcess::Start(ffmpeg, arguments, true, error, 1, true);
  if (!process) return nullptr;
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(process)));
}

VideoEncoder::VideoEncoder(std::unique_ptr<ChildProcess> process) : process_(std::move(process)) {
  reader_ = std::thread([this] { ReadMessages(); });
}

VideoEncoder::~VideoEncoder() {
  // The child's end closes when it is gone, which ends the reader.
  process_.reset();
  if (reader_.joinable()) reader_.join();
}

void VideoEncoder::ReadMessages() {
  const int fd = process_->error_output();
  std::string pending;
  char buffer[1024];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.empty()) continue;
      std::fprintf(stderr, "prism: ffmpeg: %s\n", line.c_str());
      {
        std::lock_guard lock(report_mutex_);
        if (report_.empty()) report_ = line;
      }
      // The recording has failed: the encoder is stopped rather than left
      // to stall with a picture half read, which would hold the machine
      // in its hand-over until the end. (After a failed write it may sit in
      // a read where SIGTERM is not looked at.)
      if (!failed_.exchange(true)) ::kill(process_->pid(), SIGKILL);
    }
  }
}

std::string VideoEncoder::Report() const {
  std::lock_guard lock(report_mutex_);
  return "the video encoder (ffmpeg) failed: " + report_;
}

std::string VideoEncoder::WriteError() const {
  const int error = process_->write_error(kPictures) != 0 ? process_->write_error(kPictures)
                                                          : process_->write_error(kSound);
  return std::string("the video encoder (ffmpeg) stopped reading: ") +
         (error != 0 ? std::strerror(error) : "it ended early");
}

bool VideoEncoder::Finish(std::string& error) {
  const int status = process_->Wait();
  if (reader_.joinable()) reader_.join();
  if (failed_) {
    error = Report();
    return false;
  }
  if (status == 0) return true;
  error = "the video encoder (ffmpeg) failed with status " + std::to_string(status);
  return false;
}

}  // namespace prism::host
