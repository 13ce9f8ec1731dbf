// A host that lends the program its own thread (the browser page): the
// real-time waits call the host instead of blocking, and time moves on only
// as the host moves it. Nothing here has a second thread; a wait that
// blocked would hang the test.

#include <gtest/gtest.h>

#include <vector>

#include "display/display_mode.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "support/machine_fixture.h"

namespace prism::runtime {
namespace {

using platform::TheMachine;
using prism::testing::MachineTest;

TEST_F(MachineTest, RealTimeWaitsGoToTheHostThatLendsItsThread) {
  std::vector<platform::Ticks> waits;
  int yields = 0;
  platform::MachineSettings settings = DefaultSettings();
  settings.clock = platform::ClockKind::kWall;
  // The host's turn: it is the clock, so it moves time on itself.
  settings.host_wait_until = [&](platform::Ticks t) {
    waits.push_back(t);
    TheMachine().AdvanceTo(t);
  };
  settings.host_yield = [&] {
    ++yields;
    TheMachine().AdvanceTo(TheMachine().Now() + platform::kPitInputHz / 1000);
  };
  Reboot(settings);
  display::InitDisplayPages();
  display::SetDisplayMode();
  const std::size_t waits_before_flips = waits.size();

  constexpr int kFlips = 10;
  for (int frame = 0; frame < kFlips; ++frame) display::FlipPages();
  ASSERT_EQ(waits.size() - waits_before_flips, static_cast<std::size_t>(kFlips));
  // Each flip waits for the refresh after the one before: 1/70 s apart.
  for (std::size_t i = waits_before_flips + 1; i < waits.size(); ++i) {
    EXPECT_EQ(waits[i], TheMachine().NextRefreshAfter(waits[i - 1])) << "flip " << i;
  }

  const platform::Ticks before_idle = TheMachine().Now();
  for (int i = 0; i < 3; ++i) platform::Idle();
  EXPECT_EQ(yields, 3);
  EXPECT_GT(TheMachine().Now(), before_idle);
}

// The text holds wait in real time too: with a lent thread they go to the
// host's turns, end once the hold is over, and end at once on a key.
TEST_F(MachineTest, TextHoldsGoToTheHostThatLendsItsThread) {
  constexpr platform::Ticks kStep = platform::kPitInputHz / 100;
  int yields = 0;
  bool key_at_next_yield = false;
  platform::MachineSettings settings = DefaultSettings();
  settings.clock = platform::ClockKind::kWall;
  settings.opening_text_hold = platform::kPitInputHz;
  settings.closing_text_hold = platform::kPitInputHz * 3 / 2;
  settings.host_yield = [&] {
    ++yields;
    if (key_at_next_yield) {
      key_at_next_yield = false;
      TheMachine().PressKey(0x01);
    }
    TheMachine().AdvanceTo(TheMachine().Now() + kStep);
  };
  Reboot(settings);
  const auto set_mode = [](std::uint16_t mode) {
    platform::Registers regs;
    regs.ax = mode;
    platform::Int10(regs);
  };

  set_mode(0x03);
  platform::DosWriteText("Calculating:");
  const platform::Ticks opening_written = TheMachine().Now();
  set_mode(0x13);
  EXPECT_GE(TheMachine().Now(), opening_written + settings.opening_text_hold);
  EXPECT_LT(TheMachine().Now(), opening_written + settings.opening_text_hold + 2 * kStep);
  EXPECT_GT(yields, 0);

  set_mode(0x03);
  platform::DosWriteText("ZAP!\r\n");
  const platform::Ticks closing_written = TheMachine().Now();
  TheMachine().HoldClosingScreen();
  EXPECT_GE(TheMachine().Now(), closing_written + settings.closing_text_hold);
  EXPECT_LT(TheMachine().Now(), closing_written + settings.closing_text_hold + 2 * kStep);

  platform::DosWriteText("ZAP!\r\n");
  const platform::Ticks key_written = TheMachine().Now();
  key_at_next_yield = true;
  TheMachine().HoldClosingScreen();
  EXPECT_LE(TheMachine().Now(), key_written + kStep) << "a key ends the hold at once";
}

}  // namespace
}  // namespace prism::runtime
