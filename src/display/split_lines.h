#pragma once
// How both presentations walk a page: plane by plane (one map-mask write
// each), group by group, six lines per group of three source rows. They
// differ only in how one line's 80 bytes are made, which the caller passes
// in. Private to the presentation files.

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <cstring>

#include "display/display_mode.h"
#include "display/palette.h"
#include "platform/port_bus.h"
#include "platform/segment.h"
#include "platform/vga_ports.h"
#include "platform/video_memory.h"

namespace prism::display::split_lines {

inline constexpr int kPlanes = 4;
inline constexpr int kLinesPerGroup = 6;
inline constexpr std::uint16_t kRowBytes = 320;
// Bytes from a line's first source pixel to its last: q, q + 4, ..., q + 316.
inline constexpr std::uint16_t kLineSourceSpan = 317;
// Each step maps the source bytes at distances 0, 4, 8, 12 into one 32-bit
// store; 20 steps make a line.
inline constexpr int kStepsPerLine = 20;
inline constexpr int kStepSourceBytes = 16;

// Ramp base of each line's component: red lines show the level as it is.
inline constexpr std::array<std::uint8_t, 3> kRampBase = {kRedRampBase, kGreenRampBase, kBlueRampBase};

using GatheredRow = std::array<std::uint8_t, kLineSourceSpan>;

// The source bytes of one line, contiguous: straight from the block when they
// do not run past its end, otherwise gathered with the offset wrapping as it
// would in the segment.
inline const std::uint8_t* LineSource(const platform::Segment& block, std::uint16_t offset, GatheredRow& gathered) {
  if (offset <= platform::kSegmentBytes - kLineSourceSpan) return block.data() + offset;
  for (std::uint16_t i = 0; i < kLineSourceSpan; ++i) gathered[i] = block[static_cast<std::uint16_t>(offset + i)];
  return gathered.data();
}

// Four bytes, first at the lowest address: one 32-bit store on the card's
// little-endian bus (the compiler merges the byte stores).
inline void Store4(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
  out[2] = static_cast<std::uint8_t>(value >> 16);
  out[3] = static_cast<std::uint8_t>(value >> 24);
}

// The four source bytes of a step (distances 0, 4, 8, 12) from two 8-byte
// loads, both inside the step's 13 bytes, since a line's last step ends its
// source run. Read byte by byte, the compiler widens the loops that use them
// into vector shuffles through the stack that cost more than the lookups.
inline std::array<std::uint32_t, 4> StepLevels(const std::uint8_t* in) {
  std::uint64_t near, far;
  std::memcpy(&near, in, sizeof near);
  std::memcpy(&far, in + 5, sizeof far);
  if constexpr (std::endian::native == std::endian::big) {
    near = __builtin_bswap64(near);
    far = __builtin_bswap64(far);
  }
  // far holds bytes 5 to 12: byte 8 is its fourth, byte 12 its last.
  return {static_cast<std::uint32_t>(near & 0xFF), static_cast<std::uint32_t>((near >> 32) & 0xFF),
          static_cast<std::uint32_t>((far >> 24) & 0xFF), static_cast<std::uint32_t>(far >> 56)};
}

inline std::uint32_t Pack4(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  return std::uint32_t{b0} | (std::uint32_t{b1} << 8) | (std::uint32_t{b2} << 16) | (std::uint32_t{b3} << 24);
}

// make_line(component, row_offset, out): writes the 80 bytes of one line of
// the current plane to out; row_offset is the line's first source pixel,
// counted from the source's start (it wraps with the segment).
template <class MakeLine>
void PresentPlanes(std::uint16_t destination_segment, std::uint16_t destination_offset, std::uint16_t count,
                   MakeLine&& make_line) {
  platform::Vga& vga = platform::VideoCard();
  const std::uint16_t page_start = platform::VideoOffset(destination_segment, destination_offset);
  std::array<std::uint8_t, kBytesPerLine> staged;
  for (int plane = 0; plane < kPlanes; ++plane) {
    platform::Out16(platform::kSequencerIndex, static_cast<std::uint16_t>(((1u << plane) << 8) | platform::kSeqMapMask));
    const std::span<std::uint8_t> direct = vga.SingleWritePlane();
    // Both offsets are 16-bit and wrap, like the registers that hold them.
    auto row_offset = static_cast<std::uint16_t>(plane);
    std::uint16_t line_offset = page_start;
    for (std::uint32_t group = 0; group < count; ++group) {
      for (int line = 0; line < kLinesPerGroup; ++line) {
        const int component = line % 3;
        // Lines 0-1 show the group's first row, 2-3 its second, 4-5 its third.
        const auto source_row = static_cast<std::uint16_t>(row_offset + (line / 2) * kRowBytes);
        if (!direct.empty() && line_offset <= platform::kPlaneBytes - kBytesPerLine) {
          make_line(component, source_row, direct.data() + line_offset);
        } else {
          // Chain-4 or a line that wraps at the end of the window: the card's
          // ordinary 32-bit store, which wraps the way the card does.
          make_line(component, source_row, staged.data());
          for (std::uint16_t k = 0; k < kBytesPerLine; k += 4) {
            vga.Write32(static_cast<std::uint16_t>(line_offset + k),
                        Pack4(staged[k], staged[k + 1], staged[k + 2], staged[k + 3]));
          }
        }
        line_offset = static_cast<std::uint16_t>(line_offset + kBytesPerLine);
      }
      row_offset = static_cast<std::uint16_t>(row_offset + 3 * kRowBytes);
    }
  }
}

// As PresentPlanes, two lines at a time: the lines of a group show each of
// its three rows twice, in two components, so one pass over a row's source
// bytes can make both. make_pair(pair, row_offset, first_out, second_out)
// writes the 80 bytes of lines 2 pair and 2 pair + 1 of the group; they are
// stored in the same order as line by line.
template <class MakePair>
void PresentLinePairs(std::uint16_t destination_segment, std::uint16_t destination_offset, std::uint16_t count,
                      MakePair&& make_pair) {
  platform::Vga& vga = platform::VideoCard();
  const std::uint16_t page_start = platform::VideoOffset(destination_segment, destination_offset);
  std::array<std::uint8_t, kBytesPerLine> staged_first;
  std::array<std::uint8_t, kBytesPerLine> staged_second;
  const auto store_staged = [&vga](std::uint16_t line_offset, const std::array<std::uint8_t, kBytesPerLine>& line) {
    for (std::uint16_t k = 0; k < kBytesPerLine; k += 4) {
      vga.Write32(static_cast<std::uint16_t>(line_offset + k), Pack4(line[k], line[k + 1], line[k + 2], line[k + 3]));
    }
  };
  for (int plane = 0; plane < kPlanes; ++plane) {
    platform::Out16(platform::kSequencerIndex, static_cast<std::uint16_t>(((1u << plane) << 8) | platform::kSeqMapMask));
    const std::span<std::uint8_t> direct = vga.SingleWritePlane();
    auto row_offset = static_cast<std::uint16_t>(plane);
    std::uint16_t line_offset = page_start;
    for (std::uint32_t group = 0; group < count; ++group) {
      for (int pair = 0; pair < kLinesPerGroup / 2; ++pair) {
        const auto source_row = static_cast<std::uint16_t>(row_offset + pair * kRowBytes);
        if (!direct.empty() && line_offset <= platform::kPlaneBytes - 2 * kBytesPerLine) {
          make_pair(pair, source_row, direct.data() + line_offset, direct.data() + line_offset + kBytesPerLine);
        } else {
          make_pair(pair, source_row, staged_first.data(), staged_second.data());
          store_staged(line_offset, staged_first);
          store_staged(static_cast<std::uint16_t>(line_offset + kBytesPerLine), staged_second);
        }
        line_offset = static_cast<std::uint16_t>(line_offset + 2 * kBytesPerLine);
      }
      row_offset = static_cast<std::uint16_t>(row_offset + 3 * kRowBytes);
    }
  }
}

}  // namespace prism::display::split_lines
