// The tick interrupt's timing: the phase step of each tempo rule and timer,
// the first row, the passes after each tick, the BIOS clock's share, the
// song's loop and the frozen song of speed 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/machine.h"
#include "platform/pic_ports.h"
#include "platform/pit_ports.h"
#include "player/card_ports.h"
#include "player/song_header.h"
#include "player/tick_interrupt.h"
#include "player/tick_rate.h"
#include "playback_fixture.h"
#include "port_tap.h"

namespace prism::player::testing {
namespace {

struct TempoCase {
  std::uint8_t tempo;
  bool s3m_rule;
  std::uint32_t ticks_per_second;
};

// Both rules come near tempo x 2/5 and part at 137, where 54.8 gives 54 or 55. The second rule is
// not plain rounding: tempo 32 would be 12.8, yet it gives 12. Tempo 2 gives no ticks at all under
// either.
TEST(TickRate, TicksPerSecondUnderBothRules) {
  const TempoCase cases[] = {
      {125, true, 50}, {125, false, 50}, {137, true, 54}, {137, false, 55}, {2, true, 0}, {2, false, 0},
      {255, true, 102}, {255, false, 102}, {32, false, 12}, {33, true, 13},
  };
  for (const TempoCase& c : cases) {
    EXPECT_EQ(TicksPerSecond(c.tempo, c.s3m_rule), c.ticks_per_second) << int{c.tempo} << " " << c.s3m_rule;
  }
}

// The step is added to a 32-bit phase at each interrupt, and a tick comes when the phase
// overflows. Cutting the fraction makes the first overflow late: 20 steps of 0CCCCCCCh end 16
// short of 2^32, so it takes the 21st. A rate of 0 gives step 0, which never overflows.
TEST(TickRate, TickStepIsTheFloorOfRTimesTwoToThe32OverTheRate) {
  EXPECT_EQ(TickStepFor(50, 1000), 0x0CCC'CCCCu);
  EXPECT_EQ(TickStepFor(50, 1250), 0x0A3D'70A3u);
  EXPECT_EQ(TickStepFor(0, 1000), 0u);
  for (std::uint32_t r : {1u, 13u, 54u, 55u, 102u}) {
    for (std::uint16_t rate : {std::uint16_t{1000}, std::uint16_t{1250}}) {
      // The rate is widened before the shift, since shifting a 32-bit value by 32 is undefined.
      EXPECT_EQ(TickStepFor(r, rate), static_cast<std::uint32_t>((std::uint64_t{r} << 32) / rate));
    }
  }
}

class TickTiming : public PlaybackTest {
 protected:
  void TearDown() override {
    // TearDown also runs after a failed ASSERT has ended a test early, so exact tempo is switched
    // off whichever way the test ended.
    SetExactTempo(0);
    PlaybackTest::TearDown();
  }
};

// Ticks over some seconds of machine time, on a song of speed 1 (a row a
// tick) whose first row sets the tempo.
struct ExactTempoCase {
  const char* name;
  std::uint8_t tempo;
  std::uint8_t exact;
  std::uint8_t card_timer;
  double ticks_per_second;
};

TEST_F(TickTiming, ExactTempoTicksAtTempoTimesTwoFifthsOnEitherTimer) {
  // Tempo 97 asks for 38.8 ticks a second, which the S3M rule cuts to 38. That step is worked out
  // for 1,000 interrupts a second while the PC timer really gives 1,000.152, hence the factor; the
  // exact cases are expected without it.
  const ExactTempoCase cases[] = {
      {"S3M rule, tempo 97: 38 a second", 97, 0, 0, 38 * 1'000.152 / 1'000},
      {"exact, tempo 97: 38.8 a second", 97, 1, 0, 38.8},
      {"exact, tempo 125 on the card's timer", 125, 1, 1, 50.0},
      {"exact, tempo 144 on the card's timer", 144, 1, 1, 57.6},
      {"exact, tempo 40", 40, 1, 0, 16.0},
  };
  constexpr double kSeconds = 20;
  for (const ExactTempoCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetCardIrq(c.card_timer != 0 ? 11 : 0);
    // Row 0 sets speed 1 and row 1 the tempo, both on channel 0. From then on each tick starts a
    // row, so the number of started rows can stand for the number of ticks.
    Load(MakeSong({{{S3mEntry{0, std::nullopt, 0, std::nullopt, S3mCommandByte('A'), 1}},
                    {S3mEntry{0, std::nullopt, 0, std::nullopt, S3mCommandByte('T'), c.tempo}}}}));
    SetExactTempo(c.exact);
    Start(48, 36, c.card_timer);
    // These ticks carry the song past both commands, so that the measurement starts with the speed
    // and tempo already in force.
    RunTicks(20);
    platform::Machine& machine = platform::TheMachine();
    const std::size_t rows_before = rows().size();
    const platform::Ticks start = machine.Now();
    while (machine.Now() - start < static_cast<platform::Ticks>(kSeconds * platform::kPitInputHz)) RunPeriods(100);
    // The loop overshoots by up to 100 periods, so the expected count uses the time that really
    // passed. Over 20 seconds, 38 and 38.8 ticks a second lie 16 ticks apart, well beyond the
    // tolerance of one.
    const double seconds = static_cast<double>(machine.Now() - start) / platform::kPitInputHz;
    const double ticks = static_cast<double>(rows().size() - rows_before);
    EXPECT_NEAR(ticks, c.ticks_per_second * seconds, 1.0);
    StopPlayback();
  }
}

// The countdown starts at 6 and the row starts on the sixth tick: 21 + 5 x 20 = 121.
TEST_F(TickTiming, FirstTickAtInterrupt21AndFirstRowAtInterrupt121) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}, {}, {}}}));
  Start();
  EXPECT_EQ(Player.TickStep, 0x0CCC'CCCCu);
  EXPECT_EQ(GetOrder(), 0);
  EXPECT_EQ(GetRow(), 0);
  RunInterrupts(20);
  EXPECT_EQ(Player.TickCountdown, 6);
  RunInterrupts(1);
  EXPECT_EQ(Player.TickCountdown, 5) << "the first tick comes at interrupt 21";
  RunInterrupts(99);
  EXPECT_TRUE(rows().empty());
  RunInterrupts(1);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0], (StartedRow{121, 0, 0, false}));
  RunInterrupts(120);
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1].interrupt, 241u) << "then every 6 x 20 interrupts";
}

TEST_F(TickTiming, Tempo137UnderTheS3mRuleGives54TicksASecond) {
  // S3M modules use the S3M rule: 54 ticks in a second, 55 under the other.
  Load(MakeSong({{{S3mEntry{0, std::nullopt, 0, std::nullopt, S3mCommandByte('T'), 137}}}}));
  Start();
  RunTicks(6);  // the first row sets the tempo
  const std::uint32_t from = Player.InterruptCount;
  std::uint32_t ticks = 0;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    RunInterrupts(1);
    // SinceTick is 0 only on an interrupt that ticked, so sampling it after each single interrupt
    // counts the ticks.
    if (Player.SinceTick == 0) ++ticks;
  }
  EXPECT_EQ(Player.InterruptCount - from, 1000u);
  EXPECT_EQ(ticks, 54u);
  Song.S3mTempoRule = 0;
  // The tempo is set again after the rule changes, so that the step is worked out under the new
  // rule.
  SetTempo(137);
  ticks = 0;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    RunInterrupts(1);
    if (Player.SinceTick == 0) ++ticks;
  }
  EXPECT_EQ(ticks, 55u);
}

TEST_F(TickTiming, CardTimerRunsAt1250InterruptsASecond) {
  SetCardIrq(11);
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start(48, 36, 1);
  EXPECT_EQ(Player.UseCardTimer, 1);
  EXPECT_EQ(GetInterruptRate(), 1250);
  // At 1,250 interrupts a second, 25 steps end just short of 2^32, so the first tick takes the
  // 26th interrupt and the first row comes at 26 + 5 x 25 = 151.
  EXPECT_EQ(Player.TickStep, 0x0A3D'70A3u);
  platform::Machine& machine = platform::TheMachine();
  const platform::Ticks start = machine.Now();
  RunInterrupts(1250);
  const double seconds = static_cast<double>(machine.Now() - start) / platform::kPitInputHz;
  EXPECT_NEAR(seconds, 1.0, 0.002);
  ASSERT_FALSE(rows().empty());
  EXPECT_EQ(rows()[0].interrupt, 151u) << "6 ticks of 25 interrupts, the first at 26";
}

// A request for the card's timer is not an error when the card has no interrupt: playback falls
// back to the PC timer, and the rate follows.
TEST_F(TickTiming, CardTimerWithoutACardInterruptRunsOnThePcTimer) {
  SetCardIrq(0);
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start(48, 36, 1);
  EXPECT_EQ(Player.UseCardTimer, 0);
  EXPECT_EQ(GetInterruptRate(), 1000);
  EXPECT_EQ(platform::TheMachine().Vectors()[platform::kMasterVectorBase], &TickInterrupt);
}

TEST_F(TickTiming, PassesAAndBWriteOnTheFourthAndFifthInterruptAfterATick) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start();
  RunInterrupts(120);  // the interrupt before the first row
  PortTap tap = TapCard(0x220);
  std::vector<std::size_t> writes_per_interrupt;
  // Round 0 is interrupt 121, the row tick itself, so each index is the number of interrupts since
  // the tick. The tap is cleared every round to keep the counts apart.
  for (int i = 0; i < 7; ++i) {
    tap.Clear();
    RunInterrupts(1);
    writes_per_interrupt.push_back(tap.RegisterWrites().size());
  }
  // The row tick writes only pans that changed (none here); 1..3 nothing.
  EXPECT_EQ(writes_per_interrupt[1], 0u);
  EXPECT_EQ(writes_per_interrupt[2], 0u);
  EXPECT_EQ(writes_per_interrupt[3], 0u);
  EXPECT_GT(writes_per_interrupt[4], 0u) << "pass A";
  EXPECT_GT(writes_per_interrupt[5], 0u) << "pass B";
  EXPECT_EQ(writes_per_interrupt[6], 0u);
}

TEST_F(TickTiming, OneInterruptIn55GoesToTheBiosClock) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  platform::Machine& machine = platform::TheMachine();
  // The handler is read before Start replaces it, so the test can check both that it is chained to
  // and that StopPlayback puts it back.
  const platform::InterruptHandler bios = machine.Vectors()[platform::kMasterVectorBase];
  Start();
  EXPECT_EQ(machine.Vectors()[platform::kMasterVectorBase], &TickInterrupt);
  EXPECT_EQ(TickHandler.previous, bios);
  std::uint32_t bios_ticks_before;
  // 46Ch is the BIOS's 32-bit count of clock ticks. Passing on one interrupt in 55 at 1,000 a
  // second gives about 18.2 a second, the usual BIOS rate; 1,100 interrupts make exactly 20.
  std::memcpy(&bios_ticks_before, machine.Memory().Data() + 0x46C, 4);
  RunInterrupts(55 * 20);
  std::uint32_t bios_ticks_after;
  std::memcpy(&bios_ticks_after, machine.Memory().Data() + 0x46C, 4);
  EXPECT_EQ(bios_ticks_after - bios_ticks_before, 20u);
  StopPlayback();
  EXPECT_EQ(machine.Vectors()[platform::kMasterVectorBase], bios);
}

TEST_F(TickTiming, OnePatternSongLoopsToItsStartAndCountsIt) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start();
  SetSpeed(1);
  // 64 rows at one tick each, 20 interrupts a tick, plus the first rows.
  RunTicks(70);
  // The limit of 200 leaves out the song's first row 0, which starts by interrupt 121. It also
  // means a match has a row before it, which the check of row 63 relies on.
  const auto wrap = std::find_if(rows().begin(), rows().end(), [](const StartedRow& r) { return r.row == 0 && r.interrupt > 200; });
  ASSERT_NE(wrap, rows().end());
  EXPECT_EQ((wrap - 1)->row, 63);
  EXPECT_EQ(wrap->order, 0);
  EXPECT_EQ(GetLoopCount(), 1);
}

TEST_F(TickTiming, SpeedZeroFreezesTheSongOnItsRow) {
  Load(MakeSong({{{}, {}, {S3mEntry{0, std::nullopt, 0, std::nullopt, S3mCommandByte('A'), 0}}, {}}}));
  Start();
  SetSpeed(1);
  // Row 0 starts by the sixth tick and row 2 by the eighth, so ten ticks are enough to reach the
  // command that sets speed 0. The loop count then reads 255 although the song never wrapped.
  RunTicks(10);
  EXPECT_EQ(GetRow(), 2);
  EXPECT_EQ(GetLoopCount(), 255);
  EXPECT_EQ(GetSpeed(), 0);
  const std::size_t started = rows().size();
  RunTicks(20);
  EXPECT_EQ(rows().size(), started);
  EXPECT_EQ(GetRow(), 2);
  SetSpeedZeroStops(0);
}

TEST_F(TickTiming, PauseStopsCountingAndAgeing) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start();
  // The note starts at 121 and pass B follows at 126. Nineteen interrupts after the note, one step
  // of 16 has passed, so 64 has become 63.
  RunInterrupts(140);
  const std::uint8_t level = GetChannelLevel(0);
  EXPECT_EQ(level, 63) << "64 at pass B, one step down 16 interrupts after the note";
  EXPECT_EQ(TogglePause(), 1);
  const std::uint32_t count = GetInterruptCount();
  // Time is run in timer periods here because the interrupt count stands still during a pause.
  RunPeriods(500);
  EXPECT_EQ(GetInterruptCount(), count);
  EXPECT_EQ(GetChannelLevel(0), level);
  EXPECT_EQ(TogglePause(), 0);
  // Ageing goes on from where it stopped: the note is now 19 + 32 = 51 counted interrupts old,
  // three steps of 16, so the level is 61.
  RunInterrupts(32);
  EXPECT_EQ(GetChannelLevel(0), level - 2);
}

TEST_F(TickTiming, StopRestoresTheBiosClockRateAndSilencesEveryActiveVoice) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start();
  RunInterrupts(130);
  // The tap is placed after the note has started, so it records only what stopping writes. Only
  // one channel has played a note, yet a stop is expected for each of the 14 voices.
  PortTap tap = TapCard(0x220);
  StopPlayback();
  std::size_t stops = 0;
  for (const RegisterWrite& w : tap.RegisterWrites()) {
    if (w.reg == kVoiceControl && w.value == kVoiceStop) ++stops;
  }
  EXPECT_EQ(stops, 14u) << "every active voice, the card runs 14";
  EXPECT_EQ(GetInterruptCount(), 0u);
  EXPECT_FALSE(PlaybackRunning());
  StopPlayback();  // twice is harmless
}

}  // namespace
}  // namespace prism::player::testing
