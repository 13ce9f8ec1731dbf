/*
 * Talks to the extended memory driver as a DOS program does: it is found through interrupt 2Fh,
 * then called at its far entry point with a function number in AH. Blocks are known by the handle
 * that allocation returns, and moves name each end by a handle and an offset. Since handle 0
 * stands for conventional memory, the move test can send a pattern up into a block, fetch it to a
 * different place and compare.
 */
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/xms.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

using prism::testing::MachineTest;

class XmsTest : public MachineTest {
 protected:
  // DX carries the argument in and a result out, so callers read the returned registers. Only the
  // move function, 0x0B, is given a record here.
  Registers Call(std::uint8_t function, std::uint16_t dx = 0, const XmsMoveRecord* move = nullptr) {
    Registers regs;
    regs.set_ah(function);
    regs.dx = dx;
    CallFar(kXmsDriverEntry, regs, move);
    return regs;
  }
  // Returns DX without looking at the success flag in AX, so a refused request is not reported as
  // such.
  std::uint16_t Allocate(std::uint16_t kb) { return Call(0x09, kb).dx; }
};

TEST_F(XmsTest, DetectionThroughTheMultiplexInterrupt) {
  Registers regs;
  regs.ax = 0x4300;
  Int2F(regs);
  EXPECT_EQ(regs.al(), 0x80);
  regs.ax = 0x4310;
  Int2F(regs);
  EXPECT_EQ((FarPointer{regs.es, regs.bx}), kXmsDriverEntry);
}

TEST_F(XmsTest, FreeAmountAndAllocationFollowTheSettings) {
  MachineSettings settings = DefaultSettings();
  settings.xms_free_kb = 3000;
  // The largest block is set below the total so that the two limits can be told apart: 1501 KB
  // must fail with 3000 KB free.
  settings.xms_largest_block_kb = 1500;
  Reboot(settings);
  Registers free = Call(0x08);
  EXPECT_EQ(free.ax, 1500);
  EXPECT_EQ(free.dx, 3000);
  EXPECT_EQ(Call(0x09, 1501).ax, 0);  // fragmented: the total would do, no block does
  Registers got = Call(0x09, 1024);
  EXPECT_EQ(got.ax, 1);
  EXPECT_NE(got.dx, 0);
  EXPECT_EQ(Call(0x08).dx, 3000 - 1024);
  EXPECT_EQ(Call(0x0A, got.dx).ax, 1);
  EXPECT_EQ(Call(0x0A, got.dx).ax, 0);  // already free
  EXPECT_EQ(Call(0x08).dx, 3000);
}

struct MoveCase {
  const char* name;
  std::uint32_t length;
  bool null_handle;
  bool unknown_handle;
  std::uint32_t offset;
  bool ok;
};

class XmsMoveTest : public XmsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(XmsMoveTest, MoveSucceedsOnlyForEvenLengthsInsideAKnownBlock) {
  const MoveCase c = GetParam();
  const std::uint16_t handle = Allocate(1024);
  auto memory = TheMachine().Memory().Range(0x20000, 0x10000);
  // Because 7 is odd, the pattern repeats only every 256 bytes, so data shifted by a few bytes
  // does not match.
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7);
  XmsMoveRecord put;
  put.length = c.length;
  put.source_handle = 0;
  // For handle 0 the offset is a packed segment and offset: 2000:0000 is linear 0x20000, where the
  // pattern was written.
  put.source_offset = FarPointer{0x2000, 0}.Packed();
  put.dest_handle = c.null_handle ? 0 : c.unknown_handle ? static_cast<std::uint16_t>(handle + 100) : handle;
  put.dest_offset = c.offset;
  EXPECT_EQ(Call(0x0B, 0, &put).ax != 0, c.ok) << c.name;
  if (!c.ok) return;
  // Back into other conventional memory: exactly the bytes asked for.
  auto back = TheMachine().Memory().Range(0x40000, 0x10002);
  // The filler makes the byte just after the copied data a sentinel. A move that rounded its
  // length up would overwrite it.
  std::fill(back.begin(), back.end(), 0xEE);
  XmsMoveRecord get;
  get.length = c.length;
  get.source_handle = handle;
  get.source_offset = c.offset;
  get.dest_handle = 0;
  get.dest_offset = FarPointer{0x4000, 0}.Packed();
  ASSERT_NE(Call(0x0B, 0, &get).ax, 0);
  for (std::uint32_t i = 0; i < c.length; ++i) ASSERT_EQ(back[i], static_cast<std::uint8_t>(i * 7)) << i;
  EXPECT_EQ(back[c.length], 0xEE);
}

// The last two cases straddle the end of the 1,048,576-byte block: 1,032,192 + 16,384 ends exactly
// there and passes, while starting two bytes later overruns by two and must fail.
INSTANTIATE_TEST_SUITE_P(
    Moves, XmsMoveTest,
    ::testing::Values(MoveCase{"even", 64000, false, false, 100000, true},
                      MoveCase{"odd length", 63999, false, false, 100000, false},
                      MoveCase{"null handle", 64000, true, false, 100000, false},
                      MoveCase{"unknown handle", 64000, false, true, 100000, false},
                      MoveCase{"last bytes of the block", 16384, false, false, 1024 * 1024 - 16384, true},
                      MoveCase{"past the end of the block", 16384, false, false, 1024 * 1024 - 16382, false}),
    prism::testing::ByCaseName());

}  // namespace
}  // namespace prism::platform
