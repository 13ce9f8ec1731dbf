/*
 * Exercises the VGA from both ends: registers and video memory are written as a program would
 * write them, and the result is read back from the planes, the DAC or a scanned-out frame. Int10
 * sets a mode first, and register writes then refine it, since a mode set would replace them. The
 * map mask decides which planes a store reaches, and ScanOut gathers those planes into pixels
 * again. Frames are snapshots, so a test scans out again after it changes a register.
 */
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/port_bus.h"
#include "platform/scan_frame.h"
#include "platform/vga_ports.h"
#include "platform/video_memory.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

using prism::testing::MachineTest;

// One 16-bit write serves an index and data port pair: the low byte selects the register and the
// high byte lands in the data port after it. Index 0x02 with value 0x0F goes out as 0x0F02.
void SetIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  Out16(port, static_cast<std::uint16_t>(index | (value << 8)));
}

// The show's mode: 13h, then unchained with one scan line per memory line.
void SetUnchained400() {
  Registers regs;
  regs.ax = 0x0013;
  Int10(regs);
  // The low five bits hold the scan lines per row less one, so zero gives 400 separate lines where
  // mode 13h doubles 200.
  SetIndexed(kCrtcIndex, kCrtcMaxScanLine, 0x40);
  SetIndexed(kCrtcIndex, kCrtcUnderline, 0x00);
  // With the underline write above, this turns doubleword addressing into byte addressing, so that
  // each step of the display address moves one byte, or four pixels, along the planes.
  SetIndexed(kCrtcIndex, kCrtcModeControl, 0xE3);
  // Leaves the chain-4 bit clear, so the map mask rather than the low address bits picks the
  // plane.
  SetIndexed(kSequencerIndex, kSeqMemoryMode, 0x06);
}

class VgaTest : public MachineTest {
 protected:
  Vga& vga() { return TheMachine().Video(); }
};

// Bit p of the mask stands for planes[p]: 0x0A is binary 1010 and enables planes 1 and 3.
struct MapMaskCase {
  std::uint8_t mask;
  bool planes[4];
};

class VgaMapMaskTest : public VgaTest, public ::testing::WithParamInterface<MapMaskCase> {};

TEST_P(VgaMapMaskTest, StoresReachExactlyTheEnabledPlanes) {
  SetUnchained400();
  const MapMaskCase c = GetParam();
  SetIndexed(kSequencerIndex, kSeqMapMask, c.mask);
  VideoCard().Write8(0x1234, 0xAB);
  // The low byte goes first: 0x11 and 0x22 fill FFFEh and FFFFh, then 0x33 and 0x44 continue at
  // 0000h and 0001h.
  VideoCard().Write32(0xFFFE, 0x44332211);  // wraps at the end of the window
  for (int p = 0; p < 4; ++p) {
    const std::uint8_t want = c.planes[p] ? 0xAB : 0;
    EXPECT_EQ(vga().Plane(p)[0x1234], want) << "plane " << p;
    EXPECT_EQ(vga().Plane(p)[0xFFFE], c.planes[p] ? 0x11 : 0) << "plane " << p;
    EXPECT_EQ(vga().Plane(p)[0xFFFF], c.planes[p] ? 0x22 : 0) << "plane " << p;
    EXPECT_EQ(vga().Plane(p)[0x0000], c.planes[p] ? 0x33 : 0) << "plane " << p;
    EXPECT_EQ(vga().Plane(p)[0x0001], c.planes[p] ? 0x44 : 0) << "plane " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Masks, VgaMapMaskTest,
                         ::testing::Values(MapMaskCase{0x01, {true, false, false, false}},
                                           MapMaskCase{0x04, {false, false, true, false}},
                                           MapMaskCase{0x0A, {false, true, false, true}},
                                           MapMaskCase{0x0F, {true, true, true, true}},
                                           MapMaskCase{0x00, {false, false, false, false}}),
                         [](const auto& info) {
                           return prism::testing::CaseName("Mask", prism::testing::Hex{info.param.mask});
                         });

TEST_F(VgaTest, ChainedModeSpreadsConsecutiveBytesOverThePlanes) {
  Registers regs;
  regs.ax = 0x0013;
  Int10(regs);
  // Address 320 is the start of row 1, so these eight bytes are its first eight pixels, two from
  // each plane.
  for (int x = 0; x < 8; ++x) VideoCard().Write8(static_cast<std::uint16_t>(320 + x), static_cast<std::uint8_t>(x + 1));
  ScanFrame frame;
  vga().ScanOut(frame);
  // Mode 13h shows each of its 200 rows on two lines.
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(frame.At(x, 2), x + 1);
    EXPECT_EQ(frame.At(x, 3), x + 1);
    EXPECT_EQ(frame.At(x, 1), 0);
  }
}

TEST_F(VgaTest, UnchainedScanOutFollowsPlanesLinesAndStartAddress) {
  SetUnchained400();
  // Plane by plane: pixel (x, y) of a page lies in plane x mod 4 at y * 80 + x / 4.
  for (int p = 0; p < 4; ++p) {
    SetIndexed(kSequencerIndex, kSeqMapMask, static_cast<std::uint8_t>(1 << p));
    // 800 lines of 80 bytes are 64,000 bytes a plane, two full pages within the 64 KB window, so
    // the start address can later move by a page.
    for (int y = 0; y < 800; ++y) {
      for (int b = 0; b < 80; ++b) {
        const int x = b * 4 + p;
        VideoCard().Write8(static_cast<std::uint16_t>(y * 80 + b), static_cast<std::uint8_t>((x + 3 * y) & 0xFF));
      }
    }
  }
  ScanFrame frame;
  vga().ScanOut(frame);
  for (int y : {0, 1, 199, 399}) {
    for (int x : {0, 1, 2, 3, 4, 317, 319}) EXPECT_EQ(frame.At(x, y), (x + 3 * y) & 0xFF) << x << "," << y;
  }
  // Start at line 400 (address 7D00h): high byte first, then low byte.
  SetIndexed(kCrtcIndex, kCrtcStartHigh, 0x7D);
  SetIndexed(kCrtcIndex, kCrtcStartLow, 0x00);
  vga().ScanOut(frame);
  for (int y : {0, 250, 399}) {
    for (int x : {0, 5, 319}) EXPECT_EQ(frame.At(x, y), (x + 3 * (y + 400)) & 0xFF) << x << "," << y;
  }
}

TEST_F(VgaTest, DacTakesSixBitComponentsWithAutoIncrement) {
  Out8(kDacWriteIndex, 254);
  // Nine bytes make three colours of red, green and blue, so the index moves on after each third
  // byte, through 254, 255 and 0.
  for (std::uint8_t v : {63, 0, 31, 0xFF, 1, 2, 7, 8, 9}) Out8(kDacData, v);
  const auto& dac = vga().Dac();
  EXPECT_EQ(dac[254 * 3 + 0], 63);
  EXPECT_EQ(dac[254 * 3 + 2], 31);
  EXPECT_EQ(dac[255 * 3 + 0], 0x3F);  // only six bits are kept
  EXPECT_EQ(dac[255 * 3 + 2], 2);
  EXPECT_EQ(dac[0 * 3 + 0], 7);  // the index wraps to 0
  EXPECT_EQ(dac[0 * 3 + 2], 9);
  // Reading has its own index port, and setting it starts again at the red component of entry 254.
  Out8(kDacReadIndex, 254);
  EXPECT_EQ(In8(kDacData), 63);
  EXPECT_EQ(In8(kDacData), 0);
  EXPECT_EQ(In8(kDacData), 31);
}

TEST_F(VgaTest, ScanOutTurnsBytesIntoDacColours) {
  SetUnchained400();
  Out8(kDacWriteIndex, 7);
  Out8(kDacData, 63);
  Out8(kDacData, 32);
  Out8(kDacData, 0);
  // Pixel 9 lies in plane 9 mod 4 = 1, which is mask bit 1, at byte 9 / 4 = 2 of its line.
  SetIndexed(kSequencerIndex, kSeqMapMask, 0x02);
  VideoCard().Write8(80 * 10 + 2, 7);  // pixel (9, 10)
  ScanFrame frame;
  vga().ScanOut(frame);
  EXPECT_EQ(frame.Component8(9, 10, 0), 255);
  // Six-bit levels are spread over the full eight-bit range: 63 becomes 255 rather than 252, and
  // 32 becomes 130 rather than 128.
  EXPECT_EQ(frame.Component8(9, 10, 1), 130);
  EXPECT_EQ(frame.Component8(9, 10, 2), 0);
  // Pixel 8 shares the byte address but lies in plane 0, which the mask kept out of the store.
  EXPECT_EQ(frame.Component8(8, 10, 0), 0);
}

TEST_F(VgaTest, TextModeShowsNothingOfThePlanes) {
  SetUnchained400();
  VideoCard().Write8(0, 9);
  Registers regs;
  regs.ax = 0x0003;
  Int10(regs);
  ScanFrame frame;
  vga().ScanOut(frame);
  EXPECT_FALSE(frame.graphics);
  EXPECT_EQ(frame.Component8(0, 0, 0), 0);
}

}  // namespace
}  // namespace prism::platform
