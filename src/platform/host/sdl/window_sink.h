#pragma once
// What the window host takes from the machine. The foreground thread hands
// over each flip and mode change without ever waiting for the main thread:
// a flip is copied into a spare frame and swapped in under a lock held only
// for the swap, and the main thread is woken by an SDL event. A paced flip
// comes twice: ahead of its time, for the main thread to prepare, and at
// its time, when only a number changes hands.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/display_sink.h"
#include "platform/scan_frame.h"

namespace prism::host {

class WindowSink : public platform::DisplaySink {
 public:
  // wake_event: an SDL user event type that wakes the main thread.
  explicit WindowSink(std::uint32_t wake_event);

  bool WantsFlips() const override { return true; }
  void OnModeSet(std::uint8_t mode) override;
  void OnFlipAhead(const platform::ScanFrame& frame) override;
  void OnFlip(const platform::ScanFrame& frame) override;

  // Main thread, first thing after waking: later news wakes it again.
  void Woken() { wake_pending_.store(false); }
  // Main thread. The mode set since the last call, if one was.
  bool TakeModeChange(std::uint8_t& mode);
  // Main thread. Brings in the newest frame handed over, released or still
  // waiting for its time, as the staged frame; false when none came since.
  bool TakeNewestFrame();
  // Main thread. The frame taken last, to prepare for showing.
  const platform::ScanFrame& Staged() const { return *staged_; }
  // Main thread. Once the staged frame's time has come, makes it the
  // current one and says true (once for each frame).
  bool TakeStagedIfReleased();
  // Main thread. Whether the machine is in text mode (until the first mode
  // set: it boots in it).
  bool text_mode() const { return mode_.load() < 0 || mode_.load() == kModeText; }
  // Main thread, in text mode: scans the screen as it is now into the
  // frame to show; false when it looks as before.
  bool ScanTextScreen();
  // Main thread. When the frame to show was released (steady clock, ns).
  std::int64_t current_due_ns() const { return front_due_ns_; }
  // Main thread. The frame to show: the newest released frame taken.
  const platform::ScanFrame& Current() const { return *front_; }

 private:
  void HandOver(const platform::ScanFrame& frame, bool released);
  void Wake();
  static constexpr int kModeText = 0x03;

  std::uint32_t wake_event_;
  std::atomic<bool> wake_pending_{false};
  std::atomic<int> mode_{-1};
  std::atomic<bool> mode_changed_{false};
  // The foreground fills back_; ready_ is the newest frame handed over; the
  // main thread prepares staged_ and shows front_.
  std::unique_ptr<platform::ScanFrame> back_, ready_, staged_, front_;
  // The main thread's own scans of the text screen.
  std::unique_ptr<platform::ScanFrame> text_scan_;
  // Foreground thread: a frame was handed over ahead of its release.
  bool ahead_ = false;
  std::mutex swap_mutex_;
  // Under swap_mutex_: frames are numbered as they are handed over.
  std::uint64_t handed_ = 0;
  std::uint64_t ready_number_ = 0;
  bool ready_is_new_ = false;
  std::uint64_t released_number_ = 0;
  std::int64_t released_ns_ = 0;
  // Main thread.
  std::uint64_t staged_number_ = 0;
  bool staged_shown_ = true;
  std::int64_t front_due_ns_ = 0;
};

}  // namespace prism::host
