#pragma once
// What the window host takes from the machine. The foreground thread hands
// over each flip and mode change without ever waiting for the main thread:
// a flip is copied into a spare frame and swapped in under a lock held only
// for the swap, and the main thread is woken by an SDL event.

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
  void OnFlip(const platform::ScanFrame& frame) override;

  // Main thread, first thing after waking: later news wakes it again.
  void Woken() { wake_pending_.store(false); }
  // Main thread. The mode set since the last call, if one was.
  bool TakeModeChange(std::uint8_t& mode);
  // Main thread. Brings in the newest flip; false when none came since.
  bool TakeNewestFrame();
  // Main thread. Whether the machine is in text mode (until the first mode
  // set: it boots in it).
  bool text_mode() const { return mode_.load() < 0 || mode_.load() == kModeText; }
  // Main thread, in text mode: scans the screen as it is now into the
  // frame to show; false when it looks as before.
  bool ScanTextScreen();
  // Main thread. When the frame to show was handed over (steady clock, ns).
  std::int64_t current_due_ns() const { return front_due_ns_; }
  // Main thread. The frame to show: the newest flip taken.
  const platform::ScanFrame& Current() const { return *front_; }

 private:
  void Wake();
  static constexpr int kModeText = 0x03;

  std::uint32_t wake_event_;
  std::atomic<bool> wake_pending_{false};
  std::atomic<int> mode_{-1};
  std::atomic<bool> mode_changed_{false};
  // The foreground fills back_, the main thread shows front_, ready_ is
  // the newest complete frame between them.
  std::unique_ptr<platform::ScanFrame> back_, ready_, front_;
  // The main thread's own scans of the text screen.
  std::unique_ptr<platform::ScanFrame> text_scan_;
  std::mutex swap_mutex_;
  bool ready_is_new_ = false;
  std::int64_t ready_due_ns_ = 0;
  std::int64_t front_due_ns_ = 0;
};

}  // namespace prism::host
