// RunRecording: the headless host. The program runs on the calling thread in
// virtual time, so the recording is deterministic and as fast as the
// machine, the blending and the encoder allow.

#include <unistd.h>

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
#include "platform/host/stop_signals.h"
#include "platform/host/headless/wav_file.h"
#include "platform/host/hosts.h"
#include "platform/host/output_target.h"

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

// The frames folder is made if it is missing; one that holds frames or a
// sound track already is refused unless they may be replaced.
std::optional<std::string> PrepareFramesFolder(const fs::path& folder, bool replace) {
  std::error_code error;
  if (!fs::exists(folder, error)) {
    if (auto refused = CheckOutputTarget(folder, {})) return refused;
    if (!fs::create_directory(folder, error)) return "cannot make the frames folder " + folder.string() + ": " + error.message();
  }
  if (!fs::is_directory(folder, error)) return "cannot write frames into " + folder.string() + ": it is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "cannot write frames into " + folder.string() + ": " + std::strerror(errno);
  }
  if (replace) return std::nullopt;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // A device or a pipe in their place is written as it is.
    if (!entry.is_regular_file(error)) continue;
    if (name == "audio.wav" || (name.starts_with("frame-") && name.ends_with(".png"))) {
      return "will not replace the frames in " + folder.string() + ": " + name + " exists (--force replaces them)";
    }
  }
  return std::nullopt;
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
    if (auto refused = CheckOutputTarget(*options.video_file, {options.replace_existing, {}})) return HostError(*refused);
    ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg) return HostError("cannot record video: the ffmpeg program was not found (install ffmpeg)");
  }

  StopSignals stop_signals;
  std::optional<PendingOutput> frames_sound;
  WavFile sound;
  if (options.frames_dir) {
    if (auto refused = PrepareFramesFolder(*options.frames_dir, options.replace_existing)) return HostError(*refused);
    std::string error;
    {
      StopSignalsDeferred deferred;
      frames_sound = PendingOutput::Begin(*options.frames_dir / "audio.wav", options.replace_existing, error);
      if (!frames_sound) return HostError(error);
      if (!frames_sound->in_place()) stop_signals.RemoveOnAbandon(frames_sound->path());
    }
    // With frames the sound goes beside them as a WAV file (under its
    // temporary name until it is complete); with a video file the encoder
    // takes it.
    if (!sound.Open(frames_sound->path(), kHostAudioRateHz)) {
      return HostError("cannot write " + frames_sound->target().string() + ": " + std::strerror(errno));
    }
  }

  // The video is encoded in one pass into a temporary file beside the
  // target and renamed into place when complete; a device or a pipe is
  // written as it is, so that a write it refuses stops the recording at once.
  std::optional<PendingOutput> video;
  std::unique_ptr<VideoEncoder> encoder;
  if (options.video_file) {
    std::string error;
    {
      StopSignalsDeferred deferred;
      video = PendingOutput::Begin(*options.video_file, options.replace_existing, error);
      if (!video) return HostError(error);
      if (!video->in_place()) stop_signals.RemoveOnAbandon(video->path());
    }
    EncoderSettings encoding;
    encoding.width = options.width;
    encoding.height = options.height;
    encoding.frames_per_second = platform::kRefreshHz;
    encoding.crf = options.crf;
    encoding.sound_rate_hz = kHostAudioRateHz;
    encoding.container = container;
    encoder = VideoEncoder::Start(*ffmpeg, video->path(), encoding, error);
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

  // Virtual time, and flips paced to the refreshes that the video counts
  // (or to fewer a second, each picture then held longer).
  settings.clock = platform::ClockKind::kVirtual;
  settings.fps = options.fps == 0 ? platform::kRefreshHz : options.fps;
  int exit_code;
  std::string error;
  bool recorded;
  {
    RecordingMachine machine(std::move(settings), sink);
    sink.RecordStartingScreen();
    exit_code = platform::RunProgram(program);
    platform::TheMachine().HoldClosingScreen();
    recorded = sink.Finish(platform::TheMachine().Now(), error);
  }
  if (options.show_progress) {
    std::fprintf(stderr, "prism: %.1f frames a second\n", sink.frames_per_second());
  }
  if (options.frames_dir && !sound.Close()) {
    return HostError(recorded ? "cannot write " + frames_sound->target().string() + ": " + std::strerror(errno) : error);
  }
  if (encoder) {
    std::string encoder_error;
    const bool encoded = encoder->Finish(encoder_error);
    stop_signals.Forget(encoder->pid());
    if (!recorded) return HostError(error);
    if (!encoded) return HostError(encoder_error);
    if (!video->Commit(error)) return HostError(error);
  } else if (!recorded) {
    return HostError(error);
  }
  if (frames_sound && !frames_sound->Commit(error)) return HostError(error);
  return exit_code;
}

}  // namespace prism::host
