/*
 * Checks the timer and the machine's virtual clock together: a divisor goes in through the ports,
 * AdvanceTo or Idle moves time on, and the IRQ count or the clock is compared with plain
 * arithmetic. Time is counted in timer input ticks, so a divisor of 1193 puts interrupts exactly
 * 1193 ticks apart and no test waits for real time. The tests that program a divisor measure from
 * a start noted at that point, while the BIOS tick test counts from zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/pit_ports.h"
#include "platform/port_bus.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

using prism::testing::MachineTest;

// The control byte comes first because it announces two data bytes, low then high. For 1193
// (0x04A9) they are 0xA9 and 0x04.
void ProgramDivisor(std::uint16_t divisor) {
  Out8(kPitControl, 0x36);  // channel 0, low then high byte, mode 3
  Out8(kPitChannel0, static_cast<std::uint8_t>(divisor & 0xFF));
  Out8(kPitChannel0, static_cast<std::uint8_t>(divisor >> 8));
}

struct RateCase {
  std::uint16_t divisor;
  double interrupts_per_second;
};

class PitRateTest : public MachineTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(PitRateTest, DivisorSetsTheIrqRateInVirtualTime) {
  const RateCase c = GetParam();
  // Zero leaves the timer as the machine started it, which the 18.21 case expects to be the
  // slowest rate, one interrupt per 65536 ticks.
  if (c.divisor != 0) ProgramDivisor(c.divisor);
  const std::uint64_t before = TheMachine().Timer().irq_count();
  const Ticks start = TheMachine().Now();
  constexpr int kSeconds = 20;
  TheMachine().AdvanceTo(start + Ticks{kPitInputHz} * kSeconds);
  const double rate = static_cast<double>(TheMachine().Timer().irq_count() - before) / kSeconds;
  // One interrupt more or less in 20 seconds shifts the rate by 0.05, so the tolerance forgives
  // one at the edges but not two.
  EXPECT_NEAR(rate, c.interrupts_per_second, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Divisors, PitRateTest,
                         ::testing::Values(RateCase{1193, 1000.15}, RateCase{0, 18.21}, RateCase{955, 1249.4}),
                         [](const auto& info) { return prism::testing::CaseName("Divisor", info.param.divisor); });

TEST_F(MachineTest, BiosTimerHandlerCountsTicksAndEndsTheInterrupt) {
  TheMachine().AdvanceTo(Ticks{kPitInputHz} * 10);
  // 18.2 ticks a second, and each ends itself, or the next would never come.
  EXPECT_EQ(BiosTickCount(), 182u);
}

TEST_F(MachineTest, LatchedCountReadsLowThenHigh) {
  ProgramDivisor(1000);
  TheMachine().AdvanceTo(TheMachine().Now() + 300);
  Out8(kPitControl, 0x00);  // latch channel 0
  // The latch holds one count for both reads. Counting down from 1000, 300 ticks leave 700
  // (0x02BC), read as 0xBC and then 0x02.
  const std::uint8_t low = In8(kPitChannel0);
  const std::uint8_t high = In8(kPitChannel0);
  EXPECT_EQ(low | (high << 8), 700);
}

TEST_F(MachineTest, IdleInVirtualTimeReturnsAtTheNextInterrupt) {
  ProgramDivisor(1193);
  const Ticks start = TheMachine().Now();
  Idle();
  EXPECT_EQ(TheMachine().Now(), start + 1193);
  Idle();
  EXPECT_EQ(TheMachine().Now(), start + 2 * 1193);
}

TEST_F(MachineTest, AdvanceStopsAtTheEventAfterWhichItsConditionHolds) {
  ProgramDivisor(1193);
  const Ticks start = TheMachine().Now();
  const std::uint64_t before = TheMachine().Timer().irq_count();
  int looks = 0;
  // Counts its own calls, so the test can tell one look per event from a look at every tick.
  const std::function<bool()> third_interrupt = [&] {
    ++looks;
    return TheMachine().Timer().irq_count() - before == 3;
  };
  EXPECT_TRUE(TheMachine().AdvanceTo(start + 10 * 1193, third_interrupt));
  EXPECT_EQ(TheMachine().Now(), start + 3 * 1193) << "at the interrupt, not at the target";
  EXPECT_EQ(looks, 3) << "looked at after each event";
  // From there on to the target, which the condition no longer stops.
  EXPECT_FALSE(TheMachine().AdvanceTo(start + 10 * 1193, third_interrupt));
  EXPECT_EQ(TheMachine().Now(), start + 10 * 1193);
  EXPECT_EQ(TheMachine().Timer().irq_count() - before, 10u);
  // A condition that holds only at the target itself is no early stop.
  EXPECT_FALSE(TheMachine().AdvanceTo(start + 11 * 1193, [] { return true; }));
  EXPECT_EQ(TheMachine().Now(), start + 11 * 1193);
}

}  // namespace
}  // namespace prism::platform
