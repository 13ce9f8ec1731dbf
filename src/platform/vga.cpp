#include "platform/vga.h"

#include <cstring>

namespace prism::platform {

namespace {

// The first sixteen DAC entries of mode 13h are the text colours; the next
// sixteen a grey ramp. The show loads its own palette before it shows
// anything, so the rest of the BIOS's default palette is left black.
constexpr std::uint8_t kGreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// One refresh of the 400-line modes lasts 1/70 s; the vertical retrace takes
// the last 45 of its 449 lines.
constexpr Ticks kRefreshTicks = kPitInputHz / kRefreshHz;
constexpr Ticks kRetraceTicks = kRefreshTicks * 45 / 449;
// The text cursor shows for 16 refreshes and hides for 16, as the CRTC
// blinks it.
constexpr Ticks kCursorBlinkTicks = 16 * kPitInputHz / kRefreshHz;
// Mode 03h's cursor: the two dot rows above a 16-row character's bottom.
constexpr std::uint8_t kTextCursorFirstRow = 0x0D;
constexpr std::uint8_t kTextCursorLastRow = 0x0E;
constexpr int kGlyphWidth = 8;

}  // namespace

Vga::Vga() : memory_(MakeZeroedArray<std::uint8_t>(4 * kPlaneBytes)) {
  for (int p = 0; p < 4; ++p) planes_[p] = memory_.get() + p * kPlaneBytes;
  // Text mode, as the machine boots.
  seq_[kSeqMapMask] = 0x03;
  seq_[kSeqMemoryMode] = 0x02;
  crtc_[kCrtcMaxScanLine] = 0x4F;
  crtc_[kCrtcOffset] = 0x28;
  crtc_[kCrtcUnderline] = 0x1F;
  crtc_[kCrtcModeControl] = 0xA3;
  ClearTextScreen();
  UpdateWritePlanes();
}

void Vga::ClearTextScreen() {
  for (std::uint16_t cell = 0; cell < kTextColumns * kTextRows; ++cell) {
    WriteText8(static_cast<std::uint16_t>(cell * 2), ' ');
    WriteText8(static_cast<std::uint16_t>(cell * 2 + 1), kTextAttributeNormal);
  }
  crtc_[kCrtcCursorStart] = kTextCursorFirstRow;
  crtc_[kCrtcCursorEnd] = kTextCursorLastRow;
  SetCursorCell(0);
}

void Vga::UpdateWritePlanes() {
  chain4_ = (seq_[kSeqMemoryMode] & kMemoryModeChain4) != 0;
  write_plane_count_ = 0;
  for (int p = 0; p < 4; ++p) {
    if (seq_[kSeqMapMask] & (1u << p)) write_planes_[write_plane_count_++] = planes_[p];
  }
}

void Vga::SetMode(std::uint8_t mode) {
  mode_ = mode;
  mode_changed_ = true;
  std::memset(memory_.get(), 0, 4 * kPlaneBytes);
  std::memset(crtc_.data(), 0, crtc_.size());
  crtc_[kCrtcOffset] = 0x28;
  if (mode == 0x13) {
    // 320 x 200, chained: each row scanned twice, doubleword addressing.
    seq_[kSeqMapMask] = 0x0F;
    seq_[kSeqMemoryMode] = 0x0E;
    gc_[kGcMode] = 0x40;
    crtc_[kCrtcMaxScanLine] = 0x41;
    crtc_[kCrtcUnderline] = 0x40;
    crtc_[kCrtcModeControl] = 0xA3;
    dac_.fill(0);
    for (int i = 0; i < 16; ++i) {
      for (int c = 0; c < 3; ++c) dac_[static_cast<std::size_t>(i * 3 + c)] = kTextColours[i][c];
      for (int c = 0; c < 3; ++c) dac_[static_cast<std::size_t>((16 + i) * 3 + c)] = kGreyRamp[i];
    }
  } else {
    seq_[kSeqMapMask] = 0x03;
    seq_[kSeqMemoryMode] = 0x02;
    gc_[kGcMode] = 0x10;
    crtc_[kCrtcMaxScanLine] = 0x4F;
    crtc_[kCrtcUnderline] = 0x1F;
    crtc_[kCrtcModeControl] = 0xA3;
    ClearTextScreen();
  }
  dac_write_index_ = dac_read_index_ = 0;
  dac_write_component_ = dac_read_component_ = 0;
  read_map_ = 0;
  UpdateWritePlanes();
}

void Vga::WriteSequencer(std::uint8_t index, std::uint8_t value) {
  seq_[index & 7] = value;
  if ((index & 7) == kSeqMapMask || (index & 7) == kSeqMemoryMode) UpdateWritePlanes();
}

std::uint8_t Vga::Read(std::uint16_t port) {
  switch (port) {
    case kSequencerIndex: return seq_index_;
    case kSequencerData: return seq_[seq_index_ & 7];
    case kGraphicsIndex: return gc_index_;
    case kGraphicsData: return gc_[gc_index_ & 15];
    case kCrtcIndex: return crtc_index_;
    case kCrtcData: return crtc_[crtc_index_ & 0x1F];
    case kDacData: {
      const std::uint8_t v = dac_[static_cast<std::size_t>(dac_read_index_ * 3 + dac_read_component_)];
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;  // wraps at 256
      }
      return v;
    }
    case kInputStatus1: {
      const Ticks phase = now_ % kRefreshTicks;
      const bool retrace = phase >= kRefreshTicks - kRetraceTicks;
      return retrace ? 0x09 : 0x00;
    }
    default: return 0xFF;
  }
}

void Vga::Write(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kSequencerIndex: seq_index_ = value; break;
    case kSequencerData: WriteSequencer(seq_index_, value); break;
    case kGraphicsIndex: gc_index_ = value; break;
    case kGraphicsData:
      gc_[gc_index_ & 15] = value;
      if ((gc_index_ & 15) == kGcReadMapSelect) read_map_ = value & 3;
      break;
    case kCrtcIndex: crtc_index_ = value; break;
    case kCrtcData:
      crtc_[crtc_index_ & 0x1F] = value;
      // The CRTC latches the start address at the next refresh; both page
      // starts of the show have a low byte of 0, and the low byte is written
      // second, so its write completes the flip.
      if ((crtc_index_ & 0x1F) == kCrtcStartLow) flip_pending_ = true;
      break;
    case kDacReadIndex:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case kDacWriteIndex:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      break;
    case kDacData:
      dac_[static_cast<std::size_t>(dac_write_index_ * 3 + dac_write_component_)] = value & 0x3F;
      if (++dac_write_component_ == 3) {
        dac_write_component_ = 0;
        ++dac_write_index_;  // wraps at 256
      }
      break;
    default: break;
  }
}

void Vga::ScanOut(ScanFrame& frame) const {
  frame.graphics = graphics();
  frame.dac = dac_;
  if (!frame.graphics) {
    frame.indexed.fill(0);
    ScanOutText(frame);
    return;
  }
  // Lines per memory row: bits 0-4 of the maximum scan line register, plus
  // one, doubled by the double-scan bit.
  const std::uint8_t max_scan = crtc_[kCrtcMaxScanLine];
  int repeat = (max_scan & kMaxScanLinesMask) + 1;
  if (max_scan & kMaxScanDoubleScan) repeat *= 2;
  // The CRTC counts character clocks of four pixels; its counter becomes a
  // plane address shifted by the addressing mode.
  int shift = 1;
  if (crtc_[kCrtcUnderline] & kUnderlineDoubleword) {
    shift = 2;
  } else if (crtc_[kCrtcModeControl] & kModeControlByteMode) {
    shift = 0;
  }
  const std::uint32_t row_stride = std::uint32_t{crtc_[kCrtcOffset]} * 2;
  const std::uint16_t start = StartAddress();
  for (int line = 0; line < ScanFrame::kHeight; ++line) {
    const std::uint32_t row_counter = start + static_cast<std::uint32_t>(line / repeat) * row_stride;
    std::uint8_t* out = frame.indexed.data() + line * ScanFrame::kWidth;
    for (int column = 0; column < ScanFrame::kWidth / 4; ++column) {
      // Video memory wraps at 64 KB per plane.
      const auto address = static_cast<std::uint16_t>((row_counter + column) << shift);
      for (int p = 0; p < 4; ++p) out[column * 4 + p] = planes_[p][address];
    }
  }
}

void Vga::ScanOutText(ScanFrame& frame) const {
  const std::uint16_t start = StartAddress();
  const std::uint16_t cursor = CursorCell();
  const bool cursor_shown = (crtc_[kCrtcCursorStart] & kCursorOff) == 0 && (now_ / kCursorBlinkTicks) % 2 == 0;
  const int cursor_first = crtc_[kCrtcCursorStart] & kCursorRowMask;
  const int cursor_last = crtc_[kCrtcCursorEnd] & kCursorRowMask;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      // Cell addresses wrap at the end of the 64 KB plane like the CRTC's.
      const auto cell = static_cast<std::uint16_t>(start + row * kTextColumns + column);
      const auto address = static_cast<std::uint16_t>(cell * 2);
      const std::uint8_t character = planes_[0][address];
      const std::uint8_t attribute = planes_[1][address];
      const std::uint8_t foreground = attribute & 0x0F;
      // Bit 7 is the blink bit, not a background colour.
      const std::uint8_t background = (attribute >> 4) & 0x07;
      for (int dot_row = 0; dot_row < TextFont::kGlyphHeight; ++dot_row) {
        std::uint8_t bits = font_ ? font_->glyphs[character][static_cast<std::size_t>(dot_row)] : 0;
        if (cursor_shown && cell == cursor && dot_row >= cursor_first && dot_row <= cursor_last) bits = 0xFF;
        const int y = row * TextFont::kGlyphHeight + dot_row;
        std::uint8_t* out = frame.text.data() + y * ScanFrame::kTextWidth + column * kGlyphWidth;
        for (int dot = 0; dot < kGlyphWidth; ++dot) out[dot] = (bits & (0x80 >> dot)) ? foreground : background;
      }
    }
  }
}

}  // namespace prism::platform
