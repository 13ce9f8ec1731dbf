// The scenes' view of the music: order and row from the player, and the
// beat clock of observed row changes.
#include <gtest/gtest.h>

#include "player/player.h"
#include "player/player_state.h"
#include "runtime/music_position.h"

namespace prism::runtime {
namespace {

// The player's position and the row counter are globals, so they are zeroed before each test and
// again after it, which keeps one test's rows out of the next.
class MusicPosition : public ::testing::Test {
 protected:
  void SetUp() override {
    player::Player.OrderCounter = 0;
    player::Player.LastRowStarted = 0;
    RowChangeCount = 0;
    LastRowSeen = 0;
  }
  void TearDown() override { SetUp(); }
  // The player's counter stands one past the order being played, with 0 meaning that no row has
  // started. Order 5 is therefore stored as 6.
  static void PlayRow(std::uint16_t order, std::uint16_t row) {
    player::Player.OrderCounter = static_cast<std::uint16_t>(order + 1);
    player::Player.LastRowStarted = row;
  }
};

TEST_F(MusicPosition, OrderAndRowComeFromThePlayer) {
  EXPECT_EQ(CurrentOrder(), 0) << "0 before the first row";
  EXPECT_EQ(CurrentRow(), 0);
  PlayRow(5, 33);
  EXPECT_EQ(CurrentOrder(), 5);
  EXPECT_EQ(CurrentRow(), 33);
  // The counter becomes 0x200; less 1 that is 0x1FF, and the low byte is 0xFF.
  PlayRow(0x1FF, 200);
  EXPECT_EQ(CurrentOrder(), 0xFF) << "the low 8 bits";
  EXPECT_EQ(CurrentRow(), 200);
}

TEST_F(MusicPosition, CountRowChangesCountsEachObservedChangeOnce) {
  struct Step {
    std::uint16_t row;
    int calls;
    std::uint8_t count;
  };
  // Row 0 counts nothing at first because LastRowSeen is already 0. The jump from 2 to 7 counts
  // once, not five times, and going back to 0 is a change too.
  const Step steps[] = {{0, 3, 0}, {1, 4, 1}, {2, 1, 2}, {7, 2, 3}, {7, 1, 3}, {0, 1, 4}};
  for (const Step& step : steps) {
    PlayRow(0, step.row);
    for (int i = 0; i < step.calls; ++i) EXPECT_EQ(CountRowChanges(), step.count) << step.row;
  }
  EXPECT_EQ(LastRowSeen, 0);
}

TEST_F(MusicPosition, LastRowSeenCarriesOverWhenAScenesResetsTheCount) {
  PlayRow(0, 9);
  EXPECT_EQ(CountRowChanges(), 1);
  RowChangeCount = 0;  // the next scene starts
  EXPECT_EQ(CountRowChanges(), 0) << "row 9 was seen before the reset";
  PlayRow(0, 10);
  EXPECT_EQ(CountRowChanges(), 1);
}

TEST_F(MusicPosition, TheCountReturnsItsLow8Bits) {
  // One more change makes 0x0200: the variable keeps all 16 bits while the returned byte is 0.
  RowChangeCount = 0x01FF;
  PlayRow(0, 1);
  EXPECT_EQ(CountRowChanges(), 0x00);
  EXPECT_EQ(RowChangeCount, 0x0200);
}

}  // namespace
}  // namespace prism::runtime
