#include "platform/host/headless/recording_sink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/png_file.h"
#include "platform/host/stop_signals.h"
#include "platform/host/line_blender.h"
#include "platform/keyboard_ports.h"
#include "platform/machine.h"

namespace prism::host {

namespace {

using platform::ScanFrame;

constexpr std::size_t kVideoQueueFrames = 8;
// Escape is held for a few refreshes: a program that looks at its key table
// only now and then must see it down.
constexpr std::uint64_t kEscapeHoldFrames = 10;

bool SamePicture(const ScanFrame& a, const ScanFrame& b) {
  if (a.graphics != b.graphics) return false;
  if (!a.graphics) return std::memcmp(a.text.data(), b.text.data(), a.text.size()) == 0;
  return a.dac == b.dac && std::memcmp(a.indexed.data(), b.indexed.data(), a.indexed.size()) == 0;
}

// PNG encoding is the slowest step per frame; a few threads share it.
std::size_t PngThreadCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 2 ? cores - 2 : 1, 1, 8);
}

}  // namespace

RecordingSink::RecordingSink(const RecordingTargets& targets)
    : targets_(targets),
      track_([this](const std::int16_t* frames, std::size_t count) { targets_.sound->Write(frames, count); }),
      progress_(targets.show_progress),
      video_queue_(kVideoQueueFrames),
      png_queue_(2 * PngThreadCount()) {
  if (targets_.video != nullptr) video_thread_ = std::thread([this] { VideoLoop(); });
  if (targets_.frames_dir) {
    for (std::size_t i = 0; i < PngThreadCount(); ++i) png_threads_.emplace_back([this] { PngLoop(); });
  }
}

RecordingSink::~RecordingSink() { Stop(); }

void RecordingSink::RecordStartingScreen() {
  if (targets_.video == nullptr) return;
  auto scan = std::make_shared<ScanFrame>();
  {
    platform::MachineLock lock(platform::TheMachine());
    platform::TheMachine().Video().ScanOut(*scan);
  }
  last_scan_ = scan;
  video_queue_.Push({0, last_scan_});
}

void RecordingSink::OnRefresh(const ScanFrame& frame) {
  platform::Machine& machine = platform::TheMachine();
  ++frames_;
  if (!last_scan_ || !SamePicture(*last_scan_, frame)) last_scan_ = std::make_shared<const ScanFrame>(frame);
  if (targets_.video != nullptr) video_queue_.Push({frames_, last_scan_});
  if (targets_.frames_dir) png_queue_.Push({frames_, last_scan_});
  // Called under the machine lock, so the stream can be taken here.
  track_.Advance(machine.Audio().Take(), machine.Now());
  AnswerStopRequest();
  progress_.Update(frames_, machine.Now());
}

void RecordingSink::AnswerStopRequest() {
  platform::Machine& machine = platform::TheMachine();
  if (escape_release_frame_ != 0 && frames_ >= escape_release_frame_) {
    machine.PressKey(platform::kScanEscape | platform::kScanBreakBit);
    escape_release_frame_ = 0;
  }
  if (!StopSignals::TakeRequest()) return;
  std::fprintf(stderr, "\nprism: stopping: the recording ends when the program leaves (interrupt again to abandon it)\n");
  machine.PressKey(platform::kScanEscape);
  escape_release_frame_ = frames_ + kEscapeHoldFrames;
}

bool RecordingSink::Finish(platform::Ticks end, std::string& error) {
  {
    platform::MachineLock lock(platform::TheMachine());
    track_.Advance(platform::TheMachine().Audio().Take(), end);
  }
  track_.Finish(end);
  Stop();
  progress_.Finish(frames_, end);
  if (video_failed_) {
    error = "the video encoder (ffmpeg) stopped taking frames";
    return false;
  }
  if (png_failed_) {
    error = "cannot write the frame files in " + targets_.frames_dir->string();
    return false;
  }
  return true;
}

void RecordingSink::Stop() {
  if (stopped_) return;
  stopped_ = true;
  video_queue_.Close();
  png_queue_.Close();
  if (video_thread_.joinable()) video_thread_.join();
  for (std::thread& thread : png_threads_) thread.join();
  png_threads_.clear();
}

void RecordingSink::VideoLoop() {
  LineBlender blender(kWidth, kHeight, targets_.raw_lines);
  std::vector<std::uint8_t> rgb(blender.PictureBytes());
  const platform::ScanFrame* blended = nullptr;
  std::shared_ptr<const ScanFrame> keep;
  while (auto frame = video_queue_.Pop()) {
    // After a failure the queue is still emptied, so the machine never waits.
    if (video_failed_) continue;
    if (frame->scan.get() != blended) {
      blender.Blend(*frame->scan, rgb.data(), static_cast<std::size_t>(kWidth) * 3);
      keep = frame->scan;
      blended = keep.get();
    }
    if (!targets_.video->Write(rgb.data(), rgb.size())) video_failed_ = true;
  }
}

void RecordingSink::PngLoop() {
  LineBlender blender(kWidth, kHeight, targets_.raw_lines);
  std::vector<std::uint8_t> rgb(blender.PictureBytes());
  const platform::ScanFrame* blended = nullptr;
  std::shared_ptr<const ScanFrame> keep;
  char name[32];
  while (auto frame = png_queue_.Pop()) {
    if (png_failed_) continue;
    if (frame->scan.get() != blended) {
      blender.Blend(*frame->scan, rgb.data(), static_cast<std::size_t>(kWidth) * 3);
      keep = frame->scan;
      blended = keep.get();
    }
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame->number));
    if (!WritePng(*targets_.frames_dir / name, rgb.data(), kWidth, kHeight, static_cast<std::size_t>(kWidth) * 3)) {
      png_failed_ = true;
    }
  }
}

}  // namespace prism::host
