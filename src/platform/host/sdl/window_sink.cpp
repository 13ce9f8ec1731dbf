/*
 * Passes screen frames and mode changes from the thread that draws to the thread that shows them,
 * by swapping pointers among separate buffers. A frame goes from back_ to ready_ on hand-over, to
 * staged_ when the main thread takes it, and to front_ once the released number has reached its
 * own. swap_mutex_ covers ready_ and the numbers both threads use; an SDL event tells the main
 * thread to look.
 */
#include "platform/host/sdl/window_sink.h"

#include "platform/host/sdl/sdl_library.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "platform/machine.h"

namespace prism::host {

WindowSink::WindowSink(std::uint32_t wake_event)
    : wake_event_(wake_event),
      back_(std::make_unique<platform::ScanFrame>()),
      ready_(std::make_unique<platform::ScanFrame>()),
      staged_(std::make_unique<platform::ScanFrame>()),
      front_(std::make_unique<platform::ScanFrame>()),
      text_scan_(std::make_unique<platform::ScanFrame>()) {}

void WindowSink::OnModeSet(std::uint8_t mode) {
  mode_.store(mode);
  // The flag goes up after the mode is stored, so whoever takes the flag reads this mode or a
  // later one.
  mode_changed_.store(true);
  Wake();
}

namespace {

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void WindowSink::OnFlipAhead(const platform::ScanFrame& frame) {
  HandOver(frame, false);
  ahead_ = true;
}

void WindowSink::OnFlip(const platform::ScanFrame& frame) {
  if (!ahead_) {
    HandOver(frame, true);
    return;
  }
  ahead_ = false;
  {
    std::lock_guard lock(swap_mutex_);
    // The copy was made ahead, so only the number moves: with frame 7 handed over and 6 released,
    // this makes 7 due.
    released_number_ = handed_;
    released_ns_ = SteadyNowNs();
  }
  Wake();
}

void WindowSink::HandOver(const platform::ScanFrame& frame, bool released) {
  *back_ = frame;
  {
    std::lock_guard lock(swap_mutex_);
    std::swap(back_, ready_);
    ready_number_ = ++handed_;
    ready_is_new_ = true;
    if (released) {
      released_number_ = handed_;
      released_ns_ = SteadyNowNs();
    }
  }
  Wake();
}

bool WindowSink::TakeModeChange(std::uint8_t& mode) {
  if (!mode_changed_.exchange(false)) return false;
  mode = static_cast<std::uint8_t>(mode_.load());
  return true;
}

bool WindowSink::TakeNewestFrame() {
  std::lock_guard lock(swap_mutex_);
  if (!ready_is_new_) return false;
  std::swap(ready_, staged_);
  staged_number_ = ready_number_;
  staged_shown_ = false;
  ready_is_new_ = false;
  return true;
}

bool WindowSink::TakeStagedIfReleased() {
  if (staged_shown_) return false;
  {
    std::lock_guard lock(swap_mutex_);
    // Staged frame 8 waits while 7 is the last released; at 8 or above it may be shown.
    if (released_number_ < staged_number_) return false;
    front_due_ns_ = released_ns_;
  }
  std::swap(staged_, front_);
  staged_shown_ = true;
  return true;
}

bool WindowSink::ScanTextScreen() {
  {
    platform::MachineLock lock(platform::TheMachine());
    platform::TheMachine().Video().ScanOut(*text_scan_);
  }
  const bool same = text_scan_->graphics == front_->graphics &&
                    std::memcmp(text_scan_->text.data(), front_->text.data(), text_scan_->text.size()) == 0;
  if (same) return false;
  // The old front frame becomes the buffer of the next scan.
  std::swap(text_scan_, front_);
  return true;
}

void WindowSink::Wake() {
  // One wake-up in the queue is enough; the main thread takes everything
  // that is new when it wakes.
  if (wake_pending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wake_event_;
  Sdl().SDL_PushEvent(&event);
}

}  // namespace prism::host
