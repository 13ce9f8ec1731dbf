#pragma once
// The recorder's view of the machine: one frame per 1/70 s refresh of
// machine time, and at each refresh the sound made so far. Frames are
// blended and written by worker threads (the video encoder's pipe, the PNG
// files) while the machine runs on.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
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
  // Either may be missing. The encoder takes the pictures and the sound.
  VideoEncoder* video = nullptr;
  std::optional<std::filesystem::path> frames_dir;
  // The sound track when there is no encoder.
  WavFile* sound = nullptr;
  // The picture size (both even); the 4:3 picture is letterboxed into it.
  int width = 1280;
  int height = 960;
  bool raw_lines = false;
  bool show_progress = true;
};

class RecordingSink : public platform::DisplaySink {
 public:
  // The default size: square pixels at 4:3, each of the 320 columns four
  // times, the 400 lines blended (or picked) into 960 rows.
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
  // queued and completes the sound track. False, and error set (with the
  // system's reason), when a frame or the sound could not be written.
  bool Finish(platform::Ticks end, std::string& error);
  // Whether a write failed; the machine is then asked to stop at once.
  bool failed() const { return video_failed_ || png_failed_ || sound_failed_; }

  std::uint64_t frames() const { return frames_; }
  double frames_per_second() const { return progress_.FramesPerSecond(frames_); }

 private:
  struct QueuedFrame {
    std::uint64_t number;
    std::shared_ptr<const platform::ScanFrame> scan;
  };
  // One picture of the video, blended and converted by a worker.
  using Picture = std::shared_ptr<const std::vector<std::uint8_t>>;
  struct PictureJob {
    std::shared_ptr<const platform::ScanFrame> scan;
    std::shared_ptr<std::promise<Picture>> result;
  };
  void VideoLoop();
  void PictureLoop(BoundedQueue<PictureJob>& jobs);
  void SoundLoop();
  void PngLoop();
  void WriteSound(const std::int16_t* frames, std::size_t count);
  void Fail(std::atomic<bool>& flag, std::string reason);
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
  std::vector<std::unique_ptr<BoundedQueue<PictureJob>>> picture_jobs_;
  std::vector<std::thread> picture_threads_;
  std::vector<std::thread> png_threads_;
  // The sound for the encoder has a thread of its own and no bound (a whole
  // show is 15 MB): the encoder reads it and the pictures at its own pace,
  // and the machine must never wait on the one while it feeds the other.
  std::mutex sound_mutex_;
  std::condition_variable sound_ready_;
  std::deque<std::vector<std::int16_t>> sound_chunks_;
  bool sound_closed_ = false;
  std::thread sound_thread_;
  std::atomic<bool> video_failed_{false};
  std::atomic<bool> png_failed_{false};
  std::atomic<bool> sound_failed_{false};
  std::mutex error_mutex_;
  std::string first_error_;
  bool stopped_ = false;
};

}  // namespace prism::host
