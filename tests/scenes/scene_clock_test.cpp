#include <gtest/gtest.h>

#include "scenes/scene_clock.h"

namespace prism::scenes {
namespace {

struct ClockCase {
  std::int16_t before, step, after;
};

// A 16-bit register: past 32,767 it comes round to the negative side.
TEST(SceneClockTest, AdvancesAndWrapsAsASigned16BitValue) {
  const ClockCase cases[] = {
      {0, 5, 5}, {-3, 3, 0}, {32'765, 3, -32'768}, {32'767, 1, -32'768}, {-32'768, -1, 32'767}, {100, 2, 102},
  };
  for (const ClockCase& c : cases) {
    SceneClock = c.before;
    AdvanceSceneClock(c.step);
    EXPECT_EQ(SceneClock, c.after) << c.before << " + " << c.step;
  }
  SceneClock = 0;
}

}  // namespace
}  // namespace prism::scenes
