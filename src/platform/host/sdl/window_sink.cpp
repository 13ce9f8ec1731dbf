#include "platform/host/sdl/window_sink.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <utility>

#include "platform/machine.h"

namespace prism::host {

WindowSink::WindowSink(std::uint32_t wake_event)
    : wake_event_(wake_event),
      back_(std::make_unique<platform::ScanFrame>()),
      ready_(std::make_unique<platform::ScanFrame>()),
      front_(std::make_unique<platform::ScanFrame>()),
      text_scan_(std::make_unique<platform::ScanFrame>()) {}

void WindowSink::OnModeSet(std::uint8_t mode) {
  mode_.store(mode);
  mode_changed_.store(true);
  Wake();
}

void WindowSink::OnFlip(const platform::ScanFrame& frame) {
  *back_ = frame;
  const std::int64_t due_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
  {
    std::lock_guard lock(swap_mutex_);
    std::swap(back_, ready_);
    ready_is_new_ = true;
    ready_due_ns_ = due_ns;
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
  std::swap(ready_, front_);
  ready_is_new_ = false;
  front_due_ns_ = ready_due_ns_;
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
  std::swap(text_scan_, front_);
  return true;
}

void WindowSink::Wake() {
  // One wake-up in the queue is enough; the main thread takes everything
  // that is new when it wakes.
  if (wake_pending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wake_event_;
  SDL_PushEvent(&event);
}

}  // namespace prism::host
