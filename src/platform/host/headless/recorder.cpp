// RunRecording: the headless host. The program runs on the calling thread in
// virtual time, so the recording is deterministic and as fast as the
// machine, the blending and the encoder allow.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/host/headless/child_process.h"
#include "platform/host/headless/ffmpeg_video.h"
#include "platform/host/headless/recording_sink.h"
#include "platform/host/headless/stop_signals.h"
#include "platform/host/headless/temp_directory.h"
#include "platform/host/headless/wav_file.h"
#include "platform/host/hosts.h"

namespace prism::host {

namespace {

namespace fs = std::filesystem;

int HostError(const std::string& message) {
  std::fprintf(stderr, "prism: %s\n", message.c_str());
  return kHostErrorExitCode;
}

// The machine of one recording: the sink is unhooked and the machine shut
// down on every way out, before the sink itself goes.
class RecordingMachine {
 public:
  RecordingMachine(platform::MachineSettings settings, platform::DisplaySink& sink) {
    platform::BootMachine(std::move(settings)).SetDisplaySink(&sink);
  }
  ~RecordingMachine() {
    if (!platform::MachineIsRunning()) return;
    platform::TheMachine().SetDisplaySink(nullptr);
    platform::ShutDownMachine();
  }
  RecordingMachine(const RecordingMachine&) = delete;
  RecordingMachine& operator=(const RecordingMachine&) = delete;
};

// The finished recording to its target: renamed when both are on one file
// system, else copied and the temporary one removed.
bool MoveIntoPlace(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code failure;
  fs::rename(from, to, failure);
  if (!failure) return true;
  if (failure != std::errc::cross_device_link) {
    error = "cannot write " + to.string() + ": " + failure.message();
    return false;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, failure);
  if (failure) {
    error = "cannot write " + to.string() + ": " + failure.message();
    return false;
  }
  fs::remove(from, failure);
  return true;
}

}  // namespace

int RunRecording(platform::MachineSettings settings, const RecordOptions& options,
                 const std::function<void()>& program) {
  if (!options.video_file && !options.frames_dir) return HostError("nothing to record to: name a video file or a frames folder");

  VideoContainer container = VideoContainer::kMatroska;
  std::optional<fs::path> ffmpeg;
  if (options.video_file) {
    if (!ContainerForPath(*options.video_file, container)) {
      return HostError("cannot record to " + options.video_file->string() + ": the video file must end in .mp4 or .mkv");
    }
    // Found out now rather than after the whole show has been rendered.
    const fs::path folder = options.video_file->parent_path();
    if (!folder.empty() && !fs::is_directory(folder)) {
      return HostError("cannot record to " + options.video_file->string() + ": there is no folder " + folder.string());
    }
    ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg) return HostError("cannot record video: the ffmpeg program was not found (install ffmpeg)");
  }

  StopSignals stop_signals;
  std::optional<TempDirectory> temp = options.video_file ? TempDirectory::Create("prism-record") : std::nullopt;
  if (options.video_file) {
    if (!temp) return HostError("cannot make a temporary directory for the recording");
    stop_signals.RemoveDirectoryOnAbandon(temp->path());
  }
  if (options.frames_dir) {
    std::error_code error;
    fs::create_directories(*options.frames_dir, error);
    if (!fs::is_directory(*options.frames_dir)) return HostError("cannot make the frames folder " + options.frames_dir->string());
  }

  // With a video file the encoder takes the sound; with frames it goes
  // beside them as a WAV file.
  WavFile sound;
  fs::path sound_path;
  if (options.frames_dir) {
    sound_path = *options.frames_dir / "audio.wav";
    if (!sound.Open(sound_path, kHostAudioRateHz)) {
      return HostError("cannot write " + sound_path.string() + ": " + std::strerror(errno));
    }
  }

  std::unique_ptr<VideoEncoder> encoder;
  fs::path video_path;
  bool write_in_place = false;
  if (options.video_file) {
    // Encoded in one pass into the temporary directory, then moved to the
    // target once complete. A target that is no regular file (a device, a
    // pipe) cannot be replaced by a rename: the encoder writes into it, so
    // that a write it refuses stops the recording at once.
    std::error_code ignored;
    write_in_place = fs::exists(*options.video_file, ignored) && !fs::is_regular_file(*options.video_file, ignored);
    video_path = write_in_place ? *options.video_file
                                : temp->path() / ("video" + options.video_file->extension().string());
    if (!write_in_place) stop_signals.RemoveOnAbandon(video_path);
    EncoderSettings encoding;
    encoding.width = options.width;
    encoding.height = options.height;
    encoding.frames_per_second = platform::kRefreshHz;
    encoding.crf = options.crf;
    encoding.sound_rate_hz = kHostAudioRateHz;
    encoding.container = container;
    std::string error;
    encoder = VideoEncoder::Start(*ffmpeg, video_path, encoding, error);
    if (!encoder) return HostError(error);
    stop_signals.KillOnAbandon(encoder->pid());
  }

  RecordingTargets targets;
  targets.video = encoder.get();
  targets.frames_dir = options.frames_dir;
  targets.sound = options.frames_dir ? &sound : nullptr;
  targets.width = options.width;
  targets.height = options.height;
  targets.raw_lines = options.raw_lines;
  targets.show_progress = options.show_progress;
  RecordingSink sink(targets);

  // Virtual time, and flips paced to the refresh that the video counts.
  settings.clock = platform::ClockKind::kVirtual;
  settings.fps = platform::kRefreshHz;
  int exit_code;
  std::string error;
  bool recorded;
  {
    RecordingMachine machine(std::move(settings), sink);
    sink.RecordStartingScreen();
    exit_code = platform::RunProgram(program);
    recorded = sink.Finish(platform::TheMachine().Now(), error);
  }
  if (options.show_progress) {
    std::fprintf(stderr, "prism: %.1f frames a second\n", sink.frames_per_second());
  }
  if (options.frames_dir && !sound.Close()) {
    return HostError(recorded ? "cannot write " + sound_path.string() + ": " + std::strerror(errno) : error);
  }
  if (encoder) {
    std::string encoder_error;
    const bool encoded = encoder->Finish(encoder_error);
    stop_signals.Forget(encoder->pid());
    if (!recorded) return HostError(error);
    if (!encoded) return HostError(encoder_error);
    if (!write_in_place) {
      stop_signals.RemoveOnAbandon(*options.video_file);
      if (!MoveIntoPlace(video_path, *options.video_file, error)) return HostError(error);
    }
  } else if (!recorded) {
    return HostError(error);
  }
  return exit_code;
}

}  // namespace prism::host
