#pragma once
// The recorder's view of the machine: one frame per 1/70 s refresh of
// machine time, and at each refresh the sound made so far. Frames are
// blended and written by worker threads (the video encoder's pipe, the PNG
// files) while the machine runs on.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display_sink.h"
#include "platform/host/headless/ffmpeg_video.h"
#include "platform/host/headless/bounded_queue.h"
#include "platform/host/headless/progress_meter.h"
#include "platform/host/headless/timed_audio_track.h"
#include "platform/host/headless/wav_file.h"
#include "platform/types.h"

namespace prism::host {

struct RecordingTargets {
  // Either may be missing.
  VideoEncoder* video = nullptr;
  std::optional<std::filesystem::path> frames_dir;
  // The sound track; always written.
  WavFile* sound = nullptr;
  bool raw_lines = false;
  bool show_progress = true;
};

class RecordingSink : public platform::DisplaySink {
 public:
  // Square pixels at 4:3: each of the 320 columns four times, the 400 lines
  // blended (or picked) into 960 rows.
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 960;

  explicit RecordingSink(const RecordingTargets& targets);
  ~RecordingSink() override;
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;

  // The screen at machine time 0, as the video's first frame: each
  // refresh's frame then sits at the time it shows, k / 70 s. (The frame
  // files count refreshes only.)
  void RecordStartingScreen();

  bool WantsRefreshes() const override { return true; }
  void OnRefresh(const platform::ScanFrame& frame) override;

  // After the program ended at machine time end: writes the frames still
  // queued and completes the sound track. False, and error set, when a
  // frame or the sound could not be written.
  bool Finish(platform::Ticks end, std::string& error);

  std::uint64_t frames() const { return frames_; }
  double frames_per_second() const { return progress_.FramesPerSecond(frames_); }

 private:
  struct QueuedFrame {
    std::uint64_t number;
    std::shared_ptr<const platform::ScanFrame> scan;
  };
  void VideoLoop();
  void PngLoop();
  void AnswerStopRequest();
  void Stop();

  RecordingTargets targets_;
  TimedAudioTrack track_;
  ProgressMeter progress_;
  std::uint64_t frames_ = 0;
  // The last frame handed out; a refresh showing the same picture shares it
  // (a still picture during a wait costs neither a copy nor a blend).
  std::shared_ptr<const platform::ScanFrame> last_scan_;
  std::uint64_t escape_release_frame_ = 0;

  BoundedQueue<QueuedFrame> video_queue_;
  BoundedQueue<QueuedFrame> png_queue_;
  std::thread video_thread_;
  std::vector<std::thread> png_threads_;
  std::atomic<bool> video_failed_{false};
  std::atomic<bool> png_failed_{false};
  bool stopped_ = false;
};

}  // namespace prism::host
