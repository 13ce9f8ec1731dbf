// The threaded clocks: a wall-clock thread advances the machine and fires
// its interrupts while the foreground reads key flags and flips pages, and a
// host thread types. Run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A sound device that stops calling back leaves paced waits short of their
// time; once the wall clock takes over (as the window does after 250 ms of
// silence), they follow machine time again and the show goes on.
TEST_F(MachineTest, PacedWaitsGoOnByTheWallClockAfterTheSoundDeviceStops) {
  platform::MachineSettings settings = DefaultSettings();
  settings.clock = platform::ClockKind::kAudio;
  Reboot(settings);
  platform::Machine& machine = TheMachine();
  const auto steady_ns = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  // A fake device: ten 512-frame steps, then nothing more.
  platform::AudioClockPacer pacer(44'100);
  for (int step = 0; step < 10; ++step) {
    const platform::Ticks from = machine.Now();
    const platform::Ticks to = pacer.Advance(512);
    machine.AdvanceTo(to);
    machine.NoteAudioStep(from, to, steady_ns());
    std::this_thread::sleep_for(std::chrono::microseconds(11'610));
  }
  // Half a second past the last step: beyond what the device gave.
  const platform::Ticks target = machine.Now() + platform::kPitInputHz / 2;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    machine.WaitForTime(target);
    done.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done.load()) << "the silent device still holds the wait";

  machine.EndAudioClock();
  platform::WallClock wall(machine);
  // A step the device was still making when it was given up changes nothing.
  machine.NoteAudioStep(0, 1, steady_ns());
  for (int i = 0; i < 500 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(done.load()) << "the wall clock took over";
  if (!done.load()) machine.RequestStop();
  waiter.join();
  EXPECT_GE(machine.Now(), target);
}

}  // namespace
}  // namespace prism::runtime
