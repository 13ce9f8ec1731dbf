/*
 * Turns machine refreshes into video pictures, numbered PNG files and sound, leaving the drawing
 * and encoding to worker threads. OnRefresh puts a shared frame on bounded queues; one video
 * thread deals new pictures out to workers and writes the results in order, while each PNG thread
 * draws and writes by itself. Sound passes through the track to WriteSound and, when there is an
 * encoder, on to a sound thread. Failures meet in Fail, and OnRefresh and Finish act on them.
 * Finish has to follow the last refresh, since it closes the queues and joins the threads.
 */
#include "platform/host/headless/recording_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/png_file.h"
#include "platform/host/stop_signals.h"
#include "platform/host/headless/yuv_picture.h"
#include "platform/host/letterbox.h"
#include "platform/host/line_blender.h"
#include "platform/keyboard_ports.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace prism::host {

namespace {

using platform::ScanFrame;

constexpr std::size_t kVideoQueueFrames = 8;
// Escape is held for a few refreshes: a program that looks at its key table
// only now and then must see it down.
constexpr std::uint64_t kEscapeHoldFrames = 10;

// Text screens are compared by their text alone, graphics by dac and pixel indices together, so a
// palette change over unchanged pixels counts as a new picture.
bool SamePicture(const ScanFrame& a, const ScanFrame& b) {
  if (a.graphics != b.graphics) return false;
  if (!a.graphics) return std::memcmp(a.text.data(), b.text.data(), a.text.size()) == 0;
  return a.dac == b.dac && std::memcmp(a.indexed.data(), b.indexed.data(), a.indexed.size()) == 0;
}

// PNG encoding is the slowest step per frame; a few threads share it.
std::size_t PngThreadCount() {
  // The count may be reported as 0 when it is unknown; that gives one thread, as 1 or 2 cores do.
  // 8 cores give 6 threads, and 16 are held to 8.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 2 ? cores - 2 : 1, 1, 8);
}

// Blending and converting a picture takes a few milliseconds: a few
// threads share it so that the encoder, not they, sets the pace. The
// encoder has the other cores.
std::size_t PictureThreadCount() {
  // Up to 7 cores (or an unknown count, 0) give one thread, 8 give 2, and 16 or more give 4.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores / 4, 1, 4);
}

// The letterboxed picture: the 4:3 area blended at its size inside a
// width x height RGB canvas whose bars stay black.
class Canvas {
 public:
  Canvas(int width, int height, bool raw_lines)
      : width_(width),
        height_(height),
        area_(FitFourByThree(width, height)),
        blender_(area_.width, area_.height, raw_lines),
        rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0) {}
  void Draw(const ScanFrame& frame) {
    const std::size_t pitch = static_cast<std::size_t>(width_) * 3;
    // Blend gets the canvas's pitch, not the area's, so each row lands below the last with the
    // bars skipped. In a canvas 1920 wide the pitch is 5760 bytes; an area at x 240, y 0 starts
    // 720 bytes in.
    blender_.Blend(frame, rgb_.data() + static_cast<std::size_t>(area_.y) * pitch + static_cast<std::size_t>(area_.x) * 3,
                   pitch);
  }
  const std::uint8_t* rgb() const { return rgb_.data(); }
  std::size_t pitch() const { return static_cast<std::size_t>(width_) * 3; }

 private:
  int width_;
  int height_;
  Viewport area_;
  LineBlender blender_;
  std::vector<std::uint8_t> rgb_;
};

std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

}  // namespace

RecordingSink::RecordingSink(const RecordingTargets& targets)
    : targets_(targets),
      track_([this](const std::int16_t* frames, std::size_t count) { WriteSound(frames, count); }),
      progress_(targets.show_progress),
      video_queue_(kVideoQueueFrames),
      png_queue_(2 * PngThreadCount()) {
  if (targets_.video != nullptr) {
    for (std::size_t i = 0; i < PictureThreadCount(); ++i) {
      picture_jobs_.push_back(std::make_unique<BoundedQueue<PictureJob>>(2));
      // The queue lives on the heap, so this reference stays good when picture_jobs_ grows and
      // moves its pointers.
      BoundedQueue<PictureJob>& jobs = *picture_jobs_.back();
      picture_threads_.emplace_back([this, &jobs] { PictureLoop(jobs); });
    }
    // Started after the workers' queues are all in place: VideoLoop reads picture_jobs_ without a
    // lock and takes its size as the modulus.
    video_thread_ = std::thread([this] { VideoLoop(); });
    sound_thread_ = std::thread([this] { SoundLoop(); });
  }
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
  // Number 0 goes to the video only. Keeping the scan in last_scan_ lets a first refresh with the
  // same picture share it.
  video_queue_.Push({0, last_scan_});
}

void RecordingSink::OnRefresh(const ScanFrame& frame) {
  platform::Machine& machine = platform::TheMachine();
  ++frames_;
  // An unchanged picture keeps the same pointer, and the video and PNG threads compare pointers to
  // see whether they must draw again. A frame once handed out is therefore never altered; a change
  // makes a new one.
  if (!last_scan_ || !SamePicture(*last_scan_, frame)) last_scan_ = std::make_shared<const ScanFrame>(frame);
  if (targets_.video != nullptr) video_queue_.Push({frames_, last_scan_});
  if (targets_.frames_dir) png_queue_.Push({frames_, last_scan_});
  // Called under the machine lock, so the stream can be taken here.
  track_.Advance(machine.TakeAudio(), machine.Now());
  // A write that failed ends the program now, not after the rest of the
  // show has been rendered for nothing.
  if (targets_.video != nullptr && targets_.video->failed() && !video_failed_) {
    Fail(video_failed_, targets_.video->Report());
  }
  if (failed()) platform::EndProgram(0);
  AnswerStopRequest();
  progress_.Update(frames_, machine.Now());
}

void RecordingSink::Fail(std::atomic<bool>& flag, std::string reason) {
  {
    std::lock_guard lock(error_mutex_);
    // Only the first reason is kept. It is stored before the flag goes up, so whoever sees
    // failed() finds the reason already there.
    if (first_error_.empty()) first_error_ = std::move(reason);
  }
  flag = true;
}

void RecordingSink::WriteSound(const std::int16_t* frames, std::size_t count) {
  if (sound_failed_ || count == 0) return;
  if (targets_.video != nullptr) {
    std::lock_guard lock(sound_mutex_);
    // The samples are copied because the sound thread writes them after this call has returned. A
    // frame is a left and a right sample, so 100 frames make a chunk of 200.
    sound_chunks_.emplace_back(frames, frames + count * 2);
    sound_ready_.notify_one();
    return;
  }
  if (targets_.sound != nullptr && !targets_.sound->Write(frames, count)) {
    Fail(sound_failed_, "cannot write the sound track: " + SystemReason(errno));
  }
}

void RecordingSink::AnswerStopRequest() {
  platform::Machine& machine = platform::TheMachine();
  // Escape pressed at frame 100 is released at frame 110; 0 means that no release is due.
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
    track_.Advance(platform::TheMachine().TakeAudio(), end);
  }
  // The track may still hand sound to WriteSound here, so it is finished before Stop lets the
  // sound thread leave.
  track_.Finish(end);
  Stop();
  progress_.Finish(frames_, end);
  // Looked at only after Stop has joined the threads, so a failure in the very last writes is
  // reported too.
  if (failed()) {
    std::lock_guard lock(error_mutex_);
    error = first_error_;
    return false;
  }
  return true;
}

void RecordingSink::Stop() {
  if (stopped_) return;
  stopped_ = true;
  video_queue_.Close();
  png_queue_.Close();
  // The video thread is joined before the workers' queues close: until it ends it still gives them
  // jobs and waits for their results.
  if (video_thread_.joinable()) video_thread_.join();
  for (auto& jobs : picture_jobs_) jobs->Close();
  for (std::thread& thread : picture_threads_) thread.join();
  picture_threads_.clear();
  {
    std::lock_guard lock(sound_mutex_);
    sound_closed_ = true;
    sound_ready_.notify_one();
  }
  if (sound_thread_.joinable()) sound_thread_.join();
  for (std::thread& thread : png_threads_) thread.join();
  png_threads_.clear();
}

void RecordingSink::VideoLoop() {
  // Pictures are made by the workers in turn and written in order; a
  // refresh that shows the same picture as the one before writes that one
  // again. Up to two pictures a worker are under way at once.
  const std::size_t ahead = 2 * picture_jobs_.size();
  // One entry per refresh, in the order of writing. Refreshes showing A, A, B make two jobs but
  // three entries, the first two sharing one result, so A is written twice and then B.
  std::deque<std::shared_future<Picture>> pending;
  std::shared_future<Picture> last;
  const ScanFrame* last_scan = nullptr;
  std::size_t next_worker = 0;
  const auto write_oldest = [&] {
    // Waits for the worker if the picture is not ready; this keeps the order even when a later
    // picture is done first.
    const Picture picture = pending.front().get();
    pending.pop_front();
    if (video_failed_) return;
    if (!targets_.video->WritePicture(picture->data(), picture->size())) {
      Fail(video_failed_, targets_.video->WriteError());
    }
  };
  while (auto frame = video_queue_.Pop()) {
    // After a failure the queue is still emptied, so the machine never waits.
    if (video_failed_) continue;
    // Comparing addresses is enough: OnRefresh makes a new frame while it still holds the one
    // before, so two neighbours in the queue that differ cannot have the same address.
    if (frame->scan.get() != last_scan) {
      auto result = std::make_shared<std::promise<Picture>>();
      last = result->get_future().share();
      last_scan = frame->scan.get();
      picture_jobs_[next_worker]->Push({frame->scan, std::move(result)});
      next_worker = (next_worker + 1) % picture_jobs_.size();
    }
    pending.push_back(last);
    while (pending.size() > ahead) write_oldest();
  }
  while (!pending.empty()) write_oldest();
}

void RecordingSink::PictureLoop(BoundedQueue<PictureJob>& jobs) {
  Canvas canvas(targets_.width, targets_.height, targets_.raw_lines);
  while (auto job = jobs.Pop()) {
    canvas.Draw(*job->scan);
    // A fresh buffer for each picture, since earlier ones may still be waiting to be written while
    // the canvas is drawn over.
    auto yuv = std::make_shared<std::vector<std::uint8_t>>(Yuv420Bytes(targets_.width, targets_.height));
    ConvertToYuv420(canvas.rgb(), canvas.pitch(), targets_.width, targets_.height, yuv->data());
    job->result->set_value(std::move(yuv));
  }
}

void RecordingSink::SoundLoop() {
  while (true) {
    std::vector<std::int16_t> chunk;
    {
      std::unique_lock lock(sound_mutex_);
      sound_ready_.wait(lock, [&] { return !sound_chunks_.empty() || sound_closed_; });
      // Woken with nothing left means closed: chunks queued before the close are written first.
      if (sound_chunks_.empty()) return;
      chunk = std::move(sound_chunks_.front());
      sound_chunks_.pop_front();
    }
    // Chunks are still taken off after a failure, so that the loop reaches its end.
    if (sound_failed_) continue;
    if (!targets_.video->WriteSound(chunk.data(), chunk.size() / 2)) {
      Fail(sound_failed_, targets_.video->WriteError());
    }
  }
}

void RecordingSink::PngLoop() {
  Canvas canvas(targets_.width, targets_.height, targets_.raw_lines);
  const platform::ScanFrame* blended = nullptr;
  std::shared_ptr<const ScanFrame> keep;
  char name[32];
  while (auto frame = png_queue_.Pop()) {
    if (png_failed_) continue;
    if (frame->scan.get() != blended) {
      canvas.Draw(*frame->scan);
      // This thread sees only some of the frames. Holding the drawn one keeps its address from
      // being reused by a later frame, which would then pass for already drawn.
      keep = frame->scan;
      blended = keep.get();
    }
    // Threads may finish out of order, so the refresh number in the name gives the sequence: 42
    // becomes frame-000042.png.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame->number));
    // Cleared so that an error left from an earlier call is not given as the reason.
    errno = 0;
    if (!WritePng(*targets_.frames_dir / name, canvas.rgb(), targets_.width, targets_.height, canvas.pitch())) {
      Fail(png_failed_, "cannot write " + (*targets_.frames_dir / name).string() + ": " + SystemReason(errno));
    }
  }
}

}  // namespace prism::host
