#include <gtest/gtest.h>

#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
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

}  // namespace
}  // namespace prism::platform
