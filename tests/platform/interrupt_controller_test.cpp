/*
 * Drives the two interrupt controllers through their ports and checks which handlers run and in
 * what order, then compares a single controller with a line-by-line model. Handlers append their
 * line number to g_seen, which SetUp empties, so its contents give both the count and the order of
 * deliveries. RaiseIrq runs the handler at once if nothing blocks the line; after a port write
 * that unblocks one, the tests call DeliverInterrupts to let the waiting request through.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/pic.h"
#include "platform/pic_ports.h"
#include "platform/port_bus.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

using prism::testing::MachineTest;

std::vector<int> g_seen;
void RecordIrq3() { g_seen.push_back(3); }
void RecordIrq4NoEoi() { g_seen.push_back(4); }
void RecordIrq5WithEoi() {
  g_seen.push_back(5);
  Out8(kPicMasterCommand, kPicEndOfInterrupt);
}
// A slave request also occupies the master's cascade line, so both controllers need an end of
// interrupt, or later slave requests stay blocked.
void RecordIrq10WithEoi() {
  g_seen.push_back(10);
  Out8(kPicSlaveCommand, kPicEndOfInterrupt);
  Out8(kPicMasterCommand, kPicEndOfInterrupt);
}

class InterruptControllerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    g_seen.clear();
  }
};

TEST_F(InterruptControllerTest, MaskedLineWaitsUntilUnmasked) {
  DosSetVector(kMasterVectorBase + 5, RecordIrq5WithEoi);
  Out8(kPicMasterData, 0x20);  // mask IRQ 5
  EXPECT_EQ(In8(kPicMasterData), 0x20);
  TheMachine().RaiseIrq(5);
  EXPECT_TRUE(g_seen.empty());
  // The request made under the mask is still latched, so no second RaiseIrq is needed.
  Out8(kPicMasterData, 0x00);
  TheMachine().DeliverInterrupts();
  EXPECT_EQ(g_seen, std::vector<int>{5});
}

TEST_F(InterruptControllerTest, LineInServiceBlocksItselfAndLowerUntilEndOfInterrupt) {
  DosSetVector(kMasterVectorBase + 3, RecordIrq3);
  DosSetVector(kMasterVectorBase + 4, RecordIrq4NoEoi);
  TheMachine().RaiseIrq(3);  // taken, never ended
  TheMachine().RaiseIrq(4);
  TheMachine().RaiseIrq(3);
  EXPECT_EQ(g_seen, std::vector<int>{3});
  Out8(kPicMasterCommand, kPicEndOfInterrupt);  // ends line 3
  TheMachine().DeliverInterrupts();
  // The second request of line 3 outranks line 4.
  EXPECT_EQ(g_seen, (std::vector<int>{3, 3}));
  Out8(kPicMasterCommand, kPicEndOfInterrupt);
  TheMachine().DeliverInterrupts();
  EXPECT_EQ(g_seen, (std::vector<int>{3, 3, 4}));
}

TEST_F(InterruptControllerTest, SlaveLinesGoThroughTheCascade) {
  DosSetVector(kSlaveVectorBase + 2, RecordIrq10WithEoi);
  TheMachine().RaiseIrq(10);
  // Delivered only if the first run's handler freed the line on both controllers.
  TheMachine().RaiseIrq(10);
  EXPECT_EQ(g_seen, (std::vector<int>{10, 10}));
  EXPECT_EQ(TheMachine().Pic().master().in_service(), 0);
  EXPECT_EQ(TheMachine().Pic().slave().in_service(), 0);
}

TEST_F(InterruptControllerTest, DisabledInterruptsHoldDeliveryUntilEnabled) {
  DosSetVector(kMasterVectorBase + 5, RecordIrq5WithEoi);
  {
    InterruptsOff guard;
    TheMachine().RaiseIrq(5);
    EXPECT_TRUE(g_seen.empty());
  }
  EXPECT_EQ(g_seen, std::vector<int>{5});
}

TEST_F(InterruptControllerTest, InitialisationSequenceMovesTheVectorBase) {
  DosSetVector(0x50 + 5, RecordIrq5WithEoi);
  Out8(kPicMasterCommand, 0x11);  // ICW1, ICW4 follows
  Out8(kPicMasterData, 0x50);     // ICW2: vector base
  Out8(kPicMasterData, 0x04);     // ICW3
  Out8(kPicMasterData, 0x01);     // ICW4
  EXPECT_EQ(In8(kPicMasterData), 0x00);
  TheMachine().RaiseIrq(5);
  EXPECT_EQ(g_seen, std::vector<int>{5});
}

// Every state of one controller's request and in-service registers, under a
// few masks: the line handed to the CPU is the lowest requested, unmasked
// line above (in priority) every line in service, and a non-specific end of
// interrupt ends the lowest line in service; both found by scanning the
// lines one by one.
TEST(Pic8259States, PendingLineAndNonSpecificEoiOverEveryRequestAndServiceState) {
  for (const std::uint8_t mask : {0x00, 0x01, 0x5A, 0xFE}) {
    for (int requested = 0; requested < 256; ++requested) {
      for (int serviced = 0; serviced < 256; ++serviced) {
        Pic8259 pic(kMasterVectorBase);
        // In-service bits are set up before the requests under test, because Acknowledge consumes
        // a request; the other way round, a line in both sets would lose its pending bit.
        for (int line = 0; line < 8; ++line) {
          if ((serviced >> line) & 1) {
            pic.Request(line);
            pic.Acknowledge(line);
          }
        }
        for (int line = 0; line < 8; ++line) {
          if ((requested >> line) & 1) pic.Request(line);
        }
        pic.Write(true, mask);
        std::optional<int> expected;
        for (int line = 0; line < 8; ++line) {
          if ((serviced >> line) & 1) break;
          if (((requested & ~mask) >> line) & 1) {
            expected = line;
            break;
          }
        }
        ASSERT_EQ(pic.Pending(), expected) << "IRR " << requested << " ISR " << serviced << " IMR " << int{mask};
        // For example, 0Ch becomes 08h; with nothing in service the value stays 0.
        int after_eoi = serviced;
        for (int line = 0; line < 8; ++line) {
          if ((serviced >> line) & 1) {
            after_eoi &= ~(1 << line);
            break;
          }
        }
        pic.Write(false, kPicEndOfInterrupt);
        ASSERT_EQ(pic.in_service(), after_eoi) << "ISR " << serviced;
      }
    }
  }
}

}  // namespace
}  // namespace prism::platform
