// The threaded clocks: a wall-clock thread advances the machine and fires
// its interrupts while the foreground reads key flags and flips pages, and a
// host thread types. Run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "display/display_mode.h"
#include "platform/machine.h"
#include "platform/pic_ports.h"
#include "platform/pit_ports.h"
#include "platform/port_bus.h"
#include "platform/wall_clock.h"
#include "runtime/keyboard_monitor.h"
#include "support/machine_fixture.h"

namespace prism::runtime {
namespace {

using platform::TheMachine;
using prism::testing::MachineTest;

std::atomic<int> g_ticks{0};

// Runs in interrupt context.
void CountingTimerInterrupt() {
  g_ticks.fetch_add(1, std::memory_order_relaxed);
  platform::Out8(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
}

TEST_F(MachineTest, RealTimeClockRunsInterruptsBesideTheForeground) {
  platform::MachineSettings settings = DefaultSettings();
  settings.clock = platform::ClockKind::kWall;
  settings.fps = 200;
  Reboot(settings);
  g_ticks = 0;
  platform::DosSetVector(0x08, CountingTimerInterrupt);
  {
    platform::InterruptsOff guard;
    platform::Out8(platform::kPitControl, 0x36);
    platform::Out8(platform::kPitChannel0, 1193 & 0xFF);
    platform::Out8(platform::kPitChannel0, 1193 >> 8);
  }
  InstallKeyboard();
  display::InitDisplayPages();
  display::SetDisplayMode();

  platform::WallClock clock(TheMachine());
  std::atomic<bool> typing{true};
  std::thread typist([&] {
    for (int i = 0; typing.load(); ++i) {
      TheMachine().PressKey(static_cast<std::uint8_t>(i & 1 ? 0x9E : 0x1E));  // A down, A up
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });

  // The foreground's reads of the flags are what the sanitizer watches.
  int seen_down = 0;
  for (int frame = 0; frame < 40; ++frame) {
    seen_down += KeyState[0x1E].load(std::memory_order_relaxed);
    display::FlipPages();
    if (frame % 8 == 0) platform::Idle();
  }
  (void)seen_down;
  typing = false;
  typist.join();
  RestoreKeyboard();

  // 40 flips at 200 a second take about 0.2 s: some 200 timer interrupts.
  EXPECT_GT(g_ticks.load(), 50);
  EXPECT_GE(TheMachine().Now(), std::uint64_t{platform::kPitInputHz} * 39 / 200);
  EXPECT_GT(TheMachine().Keyboard().acknowledges(), 10u);
}

}  // namespace
}  // namespace prism::runtime
