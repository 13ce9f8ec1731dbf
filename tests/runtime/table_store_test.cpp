/*
 * Checks the extended memory store that holds the tables: finding the driver, allocating, and
 * moving bytes in with TablePut and out with TableGet. Both moves use a block handle and a byte
 * offset, and fill the shared TableMoveRecord. InitTableStore runs after each boot, before any
 * other store call.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/segment.h"
#include "runtime/table_store.h"
#include "support/machine_fixture.h"

namespace prism::runtime {
namespace {

using platform::TheMachine;
using prism::testing::MachineTest;

class TableStoreTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitTableStore();
  }
};

TEST_F(TableStoreTest, WithoutADriverNothingIsCalled) {
  platform::MachineSettings settings = DefaultSettings();
  settings.xms_installed = false;
  Reboot(settings);
  InitTableStore();
  platform::Segment buffer;
  EXPECT_FALSE(XmsDetect());
  EXPECT_EQ(XmsFreeKb(), 0);
  EXPECT_EQ(XmsAllocate(1024), 0);
  EXPECT_FALSE(TablePut(buffer.Far(), 64000, 1, 0));
  EXPECT_FALSE(TableGet(1, 0, 64000, buffer.Far()));
  // The calls fail inside the store itself, without reaching the driver.
  EXPECT_EQ(TheMachine().Xms().calls(), 0u);
}

TEST_F(TableStoreTest, OperationsDetectTheDriverThemselves) {
  EXPECT_EQ(XmsFreeKb(), 16 * 1024);
  EXPECT_NE(XmsAllocate(1024), 0);
  EXPECT_EQ(XmsFreeKb(), 15 * 1024);
}

TEST_F(TableStoreTest, ReadBackFromInsideATableTakesThoseBytes) {
  ASSERT_TRUE(XmsDetect());
  const std::uint16_t handle = XmsAllocate(kTableStoreKb);
  ASSERT_NE(handle, 0);
  platform::Segment table;
  // i * 13 alone would repeat every 256 bytes; adding the high byte of i makes byte 256 hold 1
  // where byte 0 holds 0, so a read from a wrong offset shows.
  for (std::uint32_t i = 0; i < 64000; ++i) table[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
  ASSERT_TRUE(TablePut(table.Far(), 64000, handle, 100000));
  platform::Segment rows;
  std::fill(rows.bytes().begin(), rows.bytes().end(), 0xCC);
  // 108000 is 8000 bytes into the table stored at 100000. The 48000 bytes end at 56000, inside its
  // 64000.
  ASSERT_TRUE(TableGet(handle, 108000, 48000, rows.Far()));
  for (std::uint32_t i = 0; i < 48000; ++i) {
    ASSERT_EQ(rows[static_cast<std::uint16_t>(i)], table[static_cast<std::uint16_t>(8000 + i)]) << i;
  }
  EXPECT_EQ(rows[48000], 0xCC);
  // The shared move record is left as the last move filled it.
  EXPECT_EQ(TableMoveRecord.length, 48000u);
  EXPECT_EQ(TableMoveRecord.source_handle, handle);
  EXPECT_EQ(TableMoveRecord.source_offset, 108000u);
  // Handle 0 stands for conventional memory, where the offset is a packed segment and offset
  // pointer.
  EXPECT_EQ(TableMoveRecord.dest_handle, 0);
  EXPECT_EQ(TableMoveRecord.dest_offset, rows.Far().Packed());
}

TEST_F(TableStoreTest, FailedMoveLeavesTheDestinationAsItWas) {
  const std::uint16_t handle = XmsAllocate(kTableStoreKb);
  platform::Segment rows;
  rows[0] = 0x5A;
  // Three moves that must be refused: one that runs 100 bytes past 1 MB, one of odd length, which
  // XMS does not allow, and one from handle 0, the value a failed allocation returns.
  EXPECT_FALSE(TableGet(handle, 1024 * 1024 - 100, 200, rows.Far()));
  EXPECT_FALSE(TableGet(handle, 0, 201, rows.Far()));
  EXPECT_FALSE(TableGet(0, 0, 200, rows.Far()));
  EXPECT_EQ(rows[0], 0x5A);
}

}  // namespace
}  // namespace prism::runtime
