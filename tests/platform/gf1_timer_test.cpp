#include <cmath>
#include <ostream>

#include "gf1_test_fixture.h"
#include "platform/pic_ports.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using platform::In8;
using platform::kPitInputHz;
using platform::Out8;

// What the handler sees; a handler is a plain function, so it lives here.
struct HandlerLog {
  int count = 0;
  int timer1_status = 0;
  int timer2_status = 0;
  bool acknowledge = true;
};
HandlerLog g_log;

std::uint16_t CardBase() { return platform::TheMachine().Card()->config().base_port; }

void CardWrite8(std::uint8_t reg, std::uint8_t value) {
  Out8(static_cast<std::uint16_t>(CardBase() + platform::kGf1RegisterSelect), reg);
  Out8(static_cast<std::uint16_t>(CardBase() + platform::kGf1DataHigh), value);
}

// Runs in interrupt context, as a player's timer handler would: look at the
// status, acknowledge by turning the timer's IRQ enable off and on, read the
// IRQ source, end the interrupt at both controllers.
void TimerHandler() {
  ++g_log.count;
  const std::uint8_t status = In8(static_cast<std::uint16_t>(CardBase() + platform::kGf1IrqStatus));
  if ((status & platform::kStatusTimer1) != 0) ++g_log.timer1_status;
  if ((status & platform::kStatusTimer2) != 0) ++g_log.timer2_status;
  if (g_log.acknowledge) {
    const std::uint8_t enabled = status & (platform::kTimer1IrqEnable | platform::kTimer2IrqEnable);
    CardWrite8(platform::kGf1TimerControl, 0);
    CardWrite8(platform::kGf1TimerControl, enabled);
  }
  Out8(static_cast<std::uint16_t>(CardBase() + platform::kGf1RegisterSelect), platform::kGf1IrqSource);
  In8(static_cast<std::uint16_t>(CardBase() + platform::kGf1DataHigh));
  Out8(platform::kPicSlaveCommand, platform::kPicEndOfInterrupt);
  Out8(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
}

std::uint8_t VectorOf(int irq) {
  return static_cast<std::uint8_t>(irq < 8 ? platform::kMasterVectorBase + irq : platform::kSlaveVectorBase + irq - 8);
}

class Gf1Timer : public Gf1Test {
 public:
  void SetUp() override {
    Gf1Test::SetUp();
    g_log = {};
    ResetCard(14);
    platform::TheMachine().Vectors()[VectorOf(11)] = &TimerHandler;
  }

  // The player's start sequence: latches on with the IRQ latch selected, the
  // latch code, the preload, the IRQ enable, then the start bit.
  void StartTimer(int timer, std::uint8_t preload, std::uint8_t irq_latch_code = 5) {
    Out8(Port(platform::kGf1MixControl), 0x48);
    Out8(Port(platform::kGf1LatchData), irq_latch_code);
    CardWrite8(timer == 1 ? platform::kGf1Timer1Count : platform::kGf1Timer2Count, preload);
    CardWrite8(platform::kGf1TimerControl, timer == 1 ? platform::kTimer1IrqEnable : platform::kTimer2IrqEnable);
    Out8(Port(platform::kGf1TimerIndex), platform::kTimerDataIndex);
    Out8(Port(platform::kGf1TimerData), timer == 1 ? platform::kTimerStart1 : platform::kTimerStart2);
  }
  void StopTimers() {
    Out8(Port(platform::kGf1TimerIndex), platform::kTimerDataIndex);
    Out8(Port(platform::kGf1TimerData), 0);
    CardWrite8(platform::kGf1TimerControl, 0);
  }
  void AdvanceSeconds(double seconds) {
    platform::Machine& machine = platform::TheMachine();
    machine.AdvanceTo(machine.Now() + static_cast<platform::Ticks>(std::ceil(seconds * kPitInputHz)));
  }
};

struct TimerCase {
  int timer;
  std::uint8_t preload;
  double seconds;
  int irqs;
};

void PrintTo(const TimerCase& c, std::ostream* os) {
  *os << "timer " << c.timer << " at " << std::hex << int{c.preload} << "h";
}

class Gf1TimerRate : public Gf1Timer, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(Gf1TimerRate, FiresAtItsPeriodAndStopsWhenDisabled) {
  const TimerCase& c = GetParam();
  StartTimer(c.timer, c.preload);
  AdvanceSeconds(c.seconds);
  EXPECT_EQ(g_log.count, c.irqs);
  EXPECT_EQ(c.timer == 1 ? g_log.timer1_status : g_log.timer2_status, c.irqs);
  StopTimers();
  AdvanceSeconds(0.5);
  EXPECT_EQ(g_log.count, c.irqs);
}

// Periods of (256 - preload) x 80 us for timer 1 and x 320 us for timer 2.
INSTANTIATE_TEST_SUITE_P(Timers, Gf1TimerRate,
                         ::testing::Values(TimerCase{1, 0xF6, 1.0, 1250}, TimerCase{1, 0xCE, 1.0, 250},
                                           TimerCase{1, 0x00, 1.0, 48}, TimerCase{1, 0xFF, 0.1, 1250},
                                           TimerCase{2, 0xF6, 2.0, 625}, TimerCase{2, 0x00, 4.0, 48}),
                         [](const auto& info) {
                           const TimerCase& c = info.param;
                           return prism::testing::CaseName("Timer", c.timer, "Preload", prism::testing::Hex{c.preload});
                         });

TEST_F(Gf1Timer, FirstIrqComesOnePeriodAfterStart) {
  platform::Machine& machine = platform::TheMachine();
  StartTimer(1, 0xF6);
  const platform::Ticks start = machine.Now();
  // 800 us is 954.5 input clocks.
  machine.AdvanceTo(start + 954);
  EXPECT_EQ(g_log.count, 0);
  machine.AdvanceTo(start + 955);
  EXPECT_EQ(g_log.count, 1);
}

TEST_F(Gf1Timer, UnacknowledgedTimerInterruptsOnce) {
  g_log.acknowledge = false;
  StartTimer(1, 0xF6);
  AdvanceSeconds(0.1);
  EXPECT_EQ(g_log.count, 1);
  // The status stays latched and the AdLib-style flags show the expiry.
  EXPECT_NE(In8(Port(platform::kGf1IrqStatus)) & platform::kStatusTimer1, 0);
  EXPECT_EQ(In8(Port(platform::kGf1TimerIndex)) & 0xE0, platform::kAdlibAnyExpired | platform::kAdlibTimer1Expired);
  // Acknowledging lets the next expiry through.
  CardWrite8(platform::kGf1TimerControl, 0);
  EXPECT_EQ(In8(Port(platform::kGf1IrqStatus)) & platform::kStatusTimer1, 0);
  CardWrite8(platform::kGf1TimerControl, platform::kTimer1IrqEnable);
  AdvanceSeconds(0.001);
  EXPECT_EQ(g_log.count, 2);
}

TEST_F(Gf1Timer, IrqGoesToTheLineTheLatchSelects) {
  platform::TheMachine().Vectors()[VectorOf(5)] = &TimerHandler;
  platform::TheMachine().Vectors()[VectorOf(11)] = nullptr;
  StartTimer(1, 0xF6, /*latch code for IRQ 5*/ 2);
  AdvanceSeconds(0.01);
  EXPECT_EQ(g_log.count, 12);
  // A latch write that does not follow 2x0 directly is ignored.
  StopTimers();
  Out8(Port(platform::kGf1MixControl), 0x48);
  Out8(Port(platform::kGf1VoiceSelect), 0);
  Out8(Port(platform::kGf1LatchData), 5);
  g_log.count = 0;
  CardWrite8(platform::kGf1TimerControl, platform::kTimer1IrqEnable);
  Out8(Port(platform::kGf1TimerIndex), platform::kTimerDataIndex);
  Out8(Port(platform::kGf1TimerData), platform::kTimerStart1);
  AdvanceSeconds(0.01);
  EXPECT_EQ(g_log.count, 12);
}

TEST_F(Gf1Timer, LatchesOffKeepTheLineQuiet) {
  StartTimer(1, 0xF6);
  Out8(Port(platform::kGf1MixControl), 0x01);
  AdvanceSeconds(0.1);
  EXPECT_EQ(g_log.count, 0);
  // The card still latches the expiry.
  EXPECT_NE(In8(Port(platform::kGf1IrqStatus)) & platform::kStatusTimer1, 0);
}

}  // namespace
}  // namespace prism::testing
