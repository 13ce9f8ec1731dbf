/*
 * Checks the mode set-up, the exchange of the two display pages and the time a flip takes, on the
 * fixture's VGA card. Setting the mode clears all four planes, so the page marks are written after
 * it. Flips then change the drawing segment and the card's start address, and a scan-out confirms
 * which page reaches the screen.
 */
#include <gtest/gtest.h>

#include "display/display_mode.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "platform/video_memory.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using platform::TheMachine;
using prism::testing::MachineTest;

TEST_F(MachineTest, SetDisplayModeLeavesEveryPlaneByteZero) {
  platform::Registers regs;
  regs.ax = 0x0013;
  platform::Int10(regs);
  // In chained mode 13h the low two address bits pick the plane, so the odd stride dirties all
  // four: offsets 0, 97, 194 and 291 land in planes 0, 1, 2 and 3.
  for (std::uint32_t i = 0; i < 65536; i += 97) platform::VideoCard().Write8(static_cast<std::uint16_t>(i), 0xFF);
  SetDisplayMode();
  const platform::Vga& vga = TheMachine().Video();
  for (int p = 0; p < 4; ++p) {
    for (std::uint32_t i = 0; i < platform::kPlaneBytes; ++i) ASSERT_EQ(vga.Plane(p)[i], 0) << p << ":" << i;
  }
  EXPECT_EQ(vga.SequencerRegister(platform::kSeqMemoryMode), 0x06);
  EXPECT_EQ(vga.CrtcRegister(platform::kCrtcMaxScanLine), 0x40);
  EXPECT_EQ(vga.CrtcRegister(platform::kCrtcUnderline), 0x00);
  EXPECT_EQ(vga.CrtcRegister(platform::kCrtcModeControl), 0xE3);
}

struct FlipCase {
  int flips;
  std::uint16_t draw_segment;
  std::uint16_t shown_first_line;  // the video line the screen starts at
};

class PageFlipTest : public MachineTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(PageFlipTest, PageVariablesAlternate) {
  InitDisplayPages();
  SetDisplayMode();
  // Mark the first pixel of each page so the scan-out tells them apart.
  platform::VideoCard().Write8(0x0000, 1);
  platform::VideoCard().Write8(0x7D00, 2);
  for (int i = 0; i < GetParam().flips; ++i) FlipPages();
  EXPECT_EQ(DrawPageSegment, GetParam().draw_segment);
  EXPECT_EQ(OtherPageSegment(), GetParam().draw_segment == kPage0Segment ? kPage1Segment : kPage0Segment);
  EXPECT_EQ(TheMachine().Video().StartAddress(), GetParam().shown_first_line * kBytesPerLine);
  platform::ScanFrame frame;
  TheMachine().Video().ScanOut(frame);
  EXPECT_EQ(frame.At(0, 0), GetParam().shown_first_line == 0 ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Flips, PageFlipTest,
                         ::testing::Values(FlipCase{0, kPage0Segment, 0}, FlipCase{1, kPage1Segment, 0},
                                           FlipCase{2, kPage0Segment, 400}, FlipCase{3, kPage1Segment, 0},
                                           FlipCase{4, kPage0Segment, 400}),
                         [](const auto& info) { return prism::testing::CaseName("After", info.param.flips, "Flips"); });

TEST_F(MachineTest, EachFlipInVirtualTimeLastsOneRefresh) {
  InitDisplayPages();
  SetDisplayMode();
  const auto start = TheMachine().Now();
  // The expected time rounds up to a whole tick and counts from machine time zero, not from start.
  for (int i = 0; i < 70; ++i) FlipPages();
  // Seventy flips move machine time on by one second, to the refresh.
  EXPECT_EQ(TheMachine().Now(), (std::uint64_t{70} * platform::kPitInputHz + 69) / 70);
  EXPECT_GT(TheMachine().Now(), start);
}

}  // namespace
}  // namespace prism::display
