// A host that lends the program its own thread (the browser page): the
// real-time waits call the host instead of blocking, and time moves on only
// as the host moves it. Nothing here has a second thread; a wait that
// blocked would hang the test.

#include <gtest/gtest.h>

#include <vector>

#include "display/display_mode.h"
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

}  // namespace
}  // namespace prism::runtime
