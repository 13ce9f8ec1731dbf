#include "display/display_mode.h"

#include <utility>

#include "platform/bios.h"
#include "platform/port_bus.h"
#include "platform/video_memory.h"
#include "platform/vga_ports.h"

namespace prism::display {

std::uint16_t DrawPageSegment = kPage0Segment;
std::uint16_t ShownPageLine = kPageLines;

namespace {

std::uint16_t g_other_segment = kPage1Segment;
std::uint16_t g_other_line = 0;

// Index in the low byte, value in the high byte: one 16-bit OUT per register.
void WriteIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  platform::Out16(port, static_cast<std::uint16_t>(index | (value << 8)));
}

}  // namespace

void InitDisplayPages() {
  DrawPageSegment = kPage0Segment;
  g_other_segment = kPage1Segment;
  ShownPageLine = kPageLines;
  g_other_line = 0;
}

std::uint16_t OtherPageSegment() { return g_other_segment; }
std::uint16_t OtherPageLine() { return g_other_line; }

void SetDisplayMode() {
  platform::Registers regs;
  regs.ax = 0x0013;
  platform::Int10(regs);
  // One scan line per memory line, so that 400 distinct lines appear (bit 6
  // stays set); doubleword addressing off; byte addressing.
  WriteIndexed(platform::kCrtcIndex, platform::kCrtcMaxScanLine, 0x40);
  WriteIndexed(platform::kCrtcIndex, platform::kCrtcUnderline, 0x00);
  WriteIndexed(platform::kCrtcIndex, platform::kCrtcModeControl, 0xE3);
  // Chain-4 off, odd/even off, extended memory on.
  WriteIndexed(platform::kSequencerIndex, platform::kSeqMemoryMode, 0x06);
  ClearVideoMemory();
}

void ClearVideoMemory() {
  WriteIndexed(platform::kSequencerIndex, platform::kSeqMapMask, 0x0F);
  platform::Vga& vga = platform::VideoCard();
  // 32,768 zero words from A000h:0000h upward.
  for (std::uint32_t word = 0; word < 32'768; ++word) {
    const auto offset = static_cast<std::uint16_t>(word * 2);
    vga.Write8(offset, 0);
    vga.Write8(static_cast<std::uint16_t>(offset + 1), 0);
  }
}

void SetDisplayStart(std::uint16_t x, std::uint16_t line) {
  const auto address = static_cast<std::uint16_t>(line * kBytesPerLine + x / 4);
  // High byte first: both page starts have a low byte of 0, so a latch
  // between the two writes still finds a correct start.
  WriteIndexed(platform::kCrtcIndex, platform::kCrtcStartHigh, static_cast<std::uint8_t>(address >> 8));
  WriteIndexed(platform::kCrtcIndex, platform::kCrtcStartLow, static_cast<std::uint8_t>(address & 0xFF));
}

void FlipPages() {
  std::swap(ShownPageLine, g_other_line);
  std::swap(DrawPageSegment, g_other_segment);
  SetDisplayStart(0, ShownPageLine);
}

}  // namespace prism::display
