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
#include "platform/host/headless/temp_directory.h"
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
  std::optional<TempDirectory> temp;
  if (options.video_file) {
    StopSignalsDeferred deferred;
    if (auto made = TempDirectory::Create("prism-record")) temp.emplace(std::move(*made));
    if (!temp) return HostError("cannot make a temporary directory for the recording");
    stop_signals.RemoveDirectoryOnAbandon(temp->path());
  }
  std::optional<PendingOutput> frames_sound;
  if (options.frames_dir) {
    if (auto refused = PrepareFramesFolder(*options.frames_dir, options.replace_existing)) return HostError(*refused);
    std::string error;
    StopSignalsDeferred deferred;
    frames_sound = PendingOutput::Begin(*options.frames_dir / "audio.wav", options.replace_existing, error);
    if (!frames_sound) return HostError(error);
    stop_signals.RemoveOnAbandon(frames_sound->path());
  }

  // The sound goes beside the frames when there are frames (under its
  // temporary name until it is complete), into the temporary directory
  // otherwise.
  const fs::path sound_path = options.frames_dir ? frames_sound->path() : temp->path() / "audio.wav";
  if (!options.frames_dir) stop_signals.RemoveOnAbandon(sound_path);
  WavFile sound;
  if (!sound.Open(sound_path, kHostAudioRateHz)) return HostError("cannot write " + sound_path.string());

  std::unique_ptr<VideoEncoder> encoder;
  fs::path video_path;
  if (options.video_file) {
    video_path = temp->path() / "video.mkv";
    stop_signals.RemoveOnAbandon(video_path);
    std::string error;
    encoder = VideoEncoder::Start(*ffmpeg, video_path, RecordingSink::kWidth, RecordingSink::kHeight,
                                  platform::kRefreshHz, error);
    if (!encoder) return HostError(error);
    stop_signals.KillOnAbandon(encoder->pid());
  }

  RecordingTargets targets;
  targets.video = encoder.get();
  targets.frames_dir = options.frames_dir;
  targets.sound = &sound;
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
  if (!sound.Close()) {
    return HostError(recorded ? "cannot write " + sound_path.string() : error);
  }
  if (encoder) {
    std::string encoder_error;
    const bool encoded = encoder->Finish(encoder_error);
    stop_signals.Forget(encoder->pid());
    if (!recorded) return HostError(error);
    if (!encoded) return HostError(encoder_error);
    // Only the temporary file beside the target is written and, on
    // failure, removed; the target itself is replaced only when complete.
    std::optional<PendingOutput> output;
    {
      StopSignalsDeferred deferred;
      output = PendingOutput::Begin(*options.video_file, options.replace_existing, error);
      if (!output) return HostError(error);
      stop_signals.RemoveOnAbandon(output->path());
    }
    if (!MuxRecording(*ffmpeg, video_path, sound_path, output->path(), container, error)) return HostError(error);
    if (!output->Commit(error)) return HostError(error);
  } else if (!recorded) {
    return HostError(error);
  }
  if (frames_sound && !frames_sound->Commit(error)) return HostError(error);
  return exit_code;
}

}  // namespace prism::host
