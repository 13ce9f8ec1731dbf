#include <gtest/gtest.h>

#include <cmath>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/pit_ports.h"
#include "platform/port_bus.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

using prism::testing::MachineTest;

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
  if (c.divisor != 0) ProgramDivisor(c.divisor);
  const std::uint64_t before = TheMachine().Timer().irq_count();
  const Ticks start = TheMachine().Now();
  constexpr int kSeconds = 20;
  TheMachine().AdvanceTo(start + Ticks{kPitInputHz} * kSeconds);
  const double rate = static_cast<double>(TheMachine().Timer().irq_count() - before) / kSeconds;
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

}  // namespace
}  // namespace prism::platform
