#pragma once
// The two ways to run a program on the machine: in a window with sound, or
// headless into video, picture and sound files. Each boots the machine with
// the clock it needs, shows or records what the machine produces, and shuts
// the machine down again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/machine.h"

namespace prism::host {

// What a host returns when it, rather than the program, failed (no encoder,
// an unwritable file, ...); a message has gone to standard error.
inline constexpr int kHostErrorExitCode = 2;

struct WindowOptions {
  // Flips are paced to this many refreshes a second (0: unpaced).
  std::uint32_t fps = platform::kRefreshHz;
  // Show the colour-split lines as they are instead of blended.
  bool raw_lines = false;
  // At the end, one line on standard error: how evenly frames were shown.
  bool show_stats = false;
};

struct RecordOptions {
  // H.264 video with AAC sound; the container follows the extension
  // (.mp4 or .mkv).
  std::optional<std::filesystem::path> video_file;
  // One PNG per refresh (frame-000001.png, ...) and audio.wav.
  std::optional<std::filesystem::path> frames_dir;
  // The picture size of the video and the frames (both even), the 4:3
  // picture letterboxed into it, and the H.264 rate factor (0 to 51).
  int width = 1280;
  int height = 960;
  int crf = 18;
  bool raw_lines = false;
  // Flips are paced to this many pictures a second (0 counts as 70); the
  // video keeps one frame per 70 Hz refresh, so a slower rate shows each
  // picture longer, with the music unchanged.
  std::uint32_t fps = platform::kRefreshHz;
  // Frames, seconds of show time and speed on standard error.
  bool show_progress = true;
  // Existing outputs may be replaced (--force); otherwise they are refused
  // before anything is recorded.
  bool replace_existing = false;
};

// Whether SDL can open a window here. When it can, SDL stays connected to
// the display for RunInWindow, which is expected to follow.
bool DisplayAvailable();

// Runs program on a foreground thread while this (the main) thread shows the
// window and the audio device drives the machine's clock. Returns the
// program's exit code, or kHostErrorExitCode.
int RunInWindow(platform::MachineSettings settings, const WindowOptions& options,
                const std::function<void()>& program);

// Runs program on this thread in virtual time and records one frame per
// 1/70 s refresh of machine time, with the sound of exactly the same length.
// Returns the program's exit code, or kHostErrorExitCode.
int RunRecording(platform::MachineSettings settings, const RecordOptions& options,
                 const std::function<void()>& program);

}  // namespace prism::host
