/*
 * Runs a thread for the object's lifetime that wakes after each millisecond's sleep and advances
 * the machine to match the unpaused host time.
 */
#include "platform/wall_clock.h"

#include <chrono>

#include "platform/machine.h"

namespace prism::platform {

WallClock::WallClock(Machine& machine) : machine_(machine), thread_([this] { Run(); }) {}

WallClock::~WallClock() {
  running_.store(false);
  thread_.join();
}

void WallClock::Run() {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const Ticks base = machine_.Now();
  // Only the time run unpaused counts.
  std::int64_t elapsed = 0;
  while (running_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto now = Clock::now();
    if (!paused_.load()) elapsed += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
    last = now;
    // Worked out afresh from the total, so rounding never builds up: 2,000,000 ns becomes 2,000
    // microseconds, then kPitInputHz / 500 ticks.
    const Ticks target = base + static_cast<Ticks>(elapsed / 1000) * kPitInputHz / 1'000'000ull;
    machine_.AdvanceTo(target);
  }
}

}  // namespace prism::platform
