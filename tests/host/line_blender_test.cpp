// Line blending: the colour-split lines of a scanned frame mixed into full
// colour the way a CRT shows them, and the raw lines picked unmixed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/host/line_blender.h"
#include "platform/scan_frame.h"

namespace prism::host {
namespace {

using platform::ScanFrame;

// Components run from 0 to 63, the range of a DAC entry.
struct Colour6 {
  std::uint8_t r, g, b;
};

// Expands 6 bits to 8 by repeating the top two bits at the bottom, so the ends of the range map
// exactly: 0 stays 0, 32 becomes 128 + 2 = 130 and 63 becomes 252 + 3 = 255.
std::uint8_t Widen(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// The show's hardware palette: red, green and blue ramps of 64 steps at
// 0, 64 and 128.
void LoadRamps(ScanFrame& frame) {
  // Entries outside the ramps, from 192 up, stay black.
  frame.dac.fill(0);
  for (int i = 0; i < 64; ++i) {
    frame.dac[static_cast<std::size_t>(i * 3 + 0)] = static_cast<std::uint8_t>(i);
    frame.dac[static_cast<std::size_t>((64 + i) * 3 + 1)] = static_cast<std::uint8_t>(i);
    frame.dac[static_cast<std::size_t>((128 + i) * 3 + 2)] = static_cast<std::uint8_t>(i);
  }
}

// Screen line L shows component L mod 3 of the colour.
std::uint8_t SplitIndex(int line, Colour6 c) {
  switch (line % 3) {
    case 0: return c.r;
    case 1: return static_cast<std::uint8_t>(64 + c.g);
    default: return static_cast<std::uint8_t>(128 + c.b);
  }
}

// Builds a frame of one flat colour, split over the lines: every pixel of a line has the same
// index, and any three lines in a row hold all three components once.
std::unique_ptr<ScanFrame> SplitField(Colour6 colour) {
  auto frame = std::make_unique<ScanFrame>();
  frame->graphics = true;
  LoadRamps(*frame);
  for (int y = 0; y < ScanFrame::kHeight; ++y) {
    for (int x = 0; x < ScanFrame::kWidth; ++x) frame->indexed[static_cast<std::size_t>(y * ScanFrame::kWidth + x)] = SplitIndex(y, colour);
  }
  return frame;
}

struct Size {
  int width, height;
};

// Packs the rows without padding at three bytes a pixel, so it fits only blenders with the byte
// layout.
std::vector<std::uint8_t> Blend(LineBlender& blender, const ScanFrame& frame) {
  std::vector<std::uint8_t> rgb(blender.PictureBytes());
  blender.Blend(frame, rgb.data(), static_cast<std::size_t>(blender.width()) * 3);
  return rgb;
}

// Rows whose box reaches above line 0 or below line 399 see the black
// border; every other row sees three whole lines' worth of picture.
bool InsideRow(int y, int height) {
  // The row's centre in source lines. At height 480, row 1 has its centre at 1.25 and still
  // reaches into the border, while row 2 at 2.08 is the first one inside.
  const double centre = (y + 0.5) * ScanFrame::kHeight / height;
  return centre >= 1.5 && centre <= ScanFrame::kHeight - 1.5;
}

// The heights give 2.4, 1, 1.2, about 1.94 and 3.6 rows per source line, so both aligned boxes and
// boxes that straddle lines are covered.
constexpr std::array<Size, 5> kSizes = {{{1280, 960}, {320, 400}, {640, 480}, {1000, 777}, {1920, 1440}}};
constexpr std::array<Colour6, 5> kColours = {{{63, 32, 0}, {0, 16, 63}, {10, 20, 30}, {63, 63, 63}, {1, 0, 62}}};

// A flat colour must survive exactly, without a tolerance: the weights of each component's lines
// add up to one, so splitting and blending cancel out.
TEST(LineBlenderTest, UniformSplitFieldComesOutAtItsSourceColour) {
  for (const Size size : kSizes) {
    LineBlender blender(size.width, size.height, false);
    for (const Colour6 colour : kColours) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " colour " << int{colour.r} << ","
                                      << int{colour.g} << "," << int{colour.b});
      const auto rgb = Blend(blender, *SplitField(colour));
      int inside = 0;
      for (int y = 0; y < size.height; ++y) {
        if (!InsideRow(y, size.height)) continue;
        ++inside;
        // The field is the same across a row, so a sample of the columns is enough.
        for (int x = 0; x < size.width; x += 37) {
          const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * size.width + x) * 3];
          ASSERT_EQ(p[0], Widen(colour.r)) << "row " << y << " column " << x;
          ASSERT_EQ(p[1], Widen(colour.g)) << "row " << y << " column " << x;
          ASSERT_EQ(p[2], Widen(colour.b)) << "row " << y << " column " << x;
        }
      }
      // Guards against InsideRow skipping so many rows that the checks above prove little.
      EXPECT_GT(inside, size.height * 9 / 10);
    }
  }
}

// Checks the weights themselves rather than the picture. Lines three apart carry the same
// component, so when the box straddles lines, its partly covered first and last lines must
// together make one whole line.
TEST(LineBlenderTest, EachRowWeighsThreeLinesAndEachComponentOnce) {
  for (const Size size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    LineBlender blender(size.width, size.height, false);
    for (int y = 0; y < size.height; ++y) {
      if (!InsideRow(y, size.height)) continue;
      const LineBlender::RowTaps& taps = blender.Row(y);
      ASSERT_GE(taps.count, 3);
      ASSERT_LE(taps.count, LineBlender::kMaxTaps);
      std::array<std::uint32_t, 3> per_component{};
      for (int t = 0; t < taps.count; ++t) per_component[static_cast<std::size_t>((taps.first_line + t) % 3)] += taps.weight[static_cast<std::size_t>(t)];
      for (int c = 0; c < 3; ++c) ASSERT_EQ(per_component[static_cast<std::size_t>(c)], LineBlender::kWeightOne) << "row " << y;
      // The box is centred on the row: each line weighs what the box covers
      // of it, to the nearest weight unit or so.
      const double centre = (y + 0.5) * ScanFrame::kHeight / size.height;
      for (int line = static_cast<int>(centre - 1.5); line <= static_cast<int>(centre + 1.5); ++line) {
        const double covered = std::min(centre + 1.5, line + 1.0) - std::max(centre - 1.5, static_cast<double>(line));
        const int t = line - taps.first_line;
        // A line without a tap weighs nothing, which is right only if the box barely touches it.
        const double weight = t >= 0 && t < taps.count ? taps.weight[static_cast<std::size_t>(t)] : 0.0;
        // The tolerance leaves room for whole-number weights, which have to be adjusted to make
        // each component's sum exact.
        ASSERT_NEAR(weight, std::max(covered, 0.0) * LineBlender::kWeightOne, 1.0) << "row " << y << " line " << line;
      }
    }
  }
}

TEST(LineBlenderTest, LinesThatAddUpPastFullIntensityStayAtFull) {
  // Every line white: three lines of 255 each come out as 255, not more.
  auto frame = std::make_unique<ScanFrame>();
  frame->graphics = true;
  // With every entry white, the indices don't matter, and each line adds to all three components
  // instead of one. The weighted sum is then three times full intensity and has to be clamped, not
  // wrapped.
  frame->dac.fill(63);
  LineBlender blender(640, 480, false);
  const auto rgb = Blend(blender, *frame);
  const std::size_t middle = (240u * 640u + 320u) * 3u;
  EXPECT_EQ(rgb[middle], 255);
  EXPECT_EQ(rgb[middle + 1], 255);
  EXPECT_EQ(rgb[middle + 2], 255);
}

// In raw mode a row shows the one line its centre falls in, so only that line's component is lit
// and the other two are 0.
TEST(LineBlenderTest, RawModeShowsTheNearestLineUnmixed) {
  struct Case {
    Size size;
    // Output rows and the source line each must show.
    std::vector<std::pair<int, int>> rows;
  };
  const std::vector<Case> cases = {
      {{320, 400}, {{0, 0}, {1, 1}, {2, 2}, {399, 399}}},
      {{640, 800}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {799, 399}}},
      {{1280, 960}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {959, 399}}},
      {{320, 200}, {{0, 1}, {1, 3}, {199, 399}}},
  };
  const Colour6 colour{50, 25, 12};
  const auto frame = SplitField(colour);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
    LineBlender blender(c.size.width, c.size.height, true);
    const auto rgb = Blend(blender, *frame);
    for (const auto& [row, line] : c.rows) {
      const std::array<std::uint8_t, 3> expected = {
          static_cast<std::uint8_t>(line % 3 == 0 ? Widen(colour.r) : 0),
          static_cast<std::uint8_t>(line % 3 == 1 ? Widen(colour.g) : 0),
          static_cast<std::uint8_t>(line % 3 == 2 ? Widen(colour.b) : 0)};
      for (int x = 0; x < c.size.width; x += 13) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(row) * c.size.width + x) * 3];
        ASSERT_EQ(p[0], expected[0]) << "row " << row << " column " << x;
        ASSERT_EQ(p[1], expected[1]) << "row " << row << " column " << x;
        ASSERT_EQ(p[2], expected[2]) << "row " << row << " column " << x;
      }
    }
  }
}

TEST(LineBlenderTest, ColumnsAreTheNearestSourcePixel) {
  // Column x of the source shows DAC entry x mod 4 on every line.
  auto frame = std::make_unique<ScanFrame>();
  frame->graphics = true;
  frame->dac.fill(0);
  // Neighbouring columns always differ in colour, so a pick that is off by one column fails.
  const std::array<Colour6, 4> entries = {{{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    frame->dac[i * 3] = entries[i].r;
    frame->dac[i * 3 + 1] = entries[i].g;
    frame->dac[i * 3 + 2] = entries[i].b;
  }
  for (int y = 0; y < ScanFrame::kHeight; ++y) {
    for (int x = 0; x < ScanFrame::kWidth; ++x) frame->indexed[static_cast<std::size_t>(y * ScanFrame::kWidth + x)] = static_cast<std::uint8_t>(x % 4);
  }
  for (const Size size : {Size{1280, 400}, Size{640, 400}, Size{1000, 400}}) {
    // Raw mode keeps each entry's colour as it is; blending would add up three lines that all
    // carry the same components.
    LineBlender blender(size.width, size.height, true);
    const auto rgb = Blend(blender, *frame);
    for (int x = 0; x < size.width; ++x) {
      // The column centre (x + 0.5) scaled to the source, doubled above and below to stay in whole
      // numbers. In a picture twice the source's width, columns 0 and 1 give source 0, and column
      // 2 gives 5 / 4 = 1.
      const int source = (2 * x + 1) * ScanFrame::kWidth / (2 * size.width);
      const Colour6 e = entries[static_cast<std::size_t>(source % 4)];
      const std::uint8_t* p = &rgb[(200u * size.width + x) * 3];
      ASSERT_EQ(p[0], Widen(e.r)) << size.width << " column " << x;
      ASSERT_EQ(p[1], Widen(e.g)) << size.width << " column " << x;
      ASSERT_EQ(p[2], Widen(e.b)) << size.width << " column " << x;
    }
  }
}

TEST(LineBlenderTest, TextModeShowsNothingOfThePlanes) {
  auto frame = SplitField({63, 63, 63});
  frame->graphics = false;
  for (const bool raw : {false, true}) {
    LineBlender blender(640, 480, raw);
    // The filler makes any byte that Blend leaves unwritten fail the check for 0, and the white
    // planes would show if they leaked through.
    std::vector<std::uint8_t> rgb(blender.PictureBytes(), 0xAB);
    blender.Blend(*frame, rgb.data(), 640 * 3);
    for (const std::uint8_t v : rgb) ASSERT_EQ(v, 0);
  }
}

// The window's 32-bit words carry the same colours as the recorder's three
// bytes, in graphics and in text mode, at the recorder's width and others.
TEST(LineBlenderTest, WordLayoutHoldsTheSameColoursAsByteLayout) {
  auto graphics = SplitField({63, 32, 5});
  // Every seventh pixel gets an index from across the three ramps, breaking up the flat field so
  // that shifted pixels or swapped components show.
  for (std::size_t i = 0; i < graphics->indexed.size(); i += 7) graphics->indexed[i] = static_cast<std::uint8_t>(i % 192);
  auto text = std::make_unique<ScanFrame>();
  text->graphics = false;
  // Steps of 7 modulo 16 run through all values from 0 to 15: 0, 7, 14, 5 and so on.
  for (std::size_t i = 0; i < text->text.size(); ++i) text->text[i] = static_cast<std::uint8_t>(i * 7 % 16);
  for (const Size size : {Size{1280, 960}, Size{960, 720}, Size{333, 250}}) {
    for (const ScanFrame* frame : {graphics.get(), text.get()}) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << (frame->graphics ? " graphics" : " text"));
      LineBlender bytes(size.width, size.height, false);
      LineBlender words(size.width, size.height, false, LineBlender::Layout::kXrgb32);
      ASSERT_EQ(words.RowBytes(), static_cast<std::size_t>(size.width) * 4);
      const auto rgb = Blend(bytes, *frame);
      std::vector<std::uint8_t> xrgb(words.PictureBytes());
      words.Blend(*frame, xrgb.data(), words.RowBytes());
      for (std::size_t p = 0; p < rgb.size() / 3; ++p) {
        std::uint32_t word;
        // Copied into a word in the host's byte order, which is how the layout is defined; reading
        // it through a cast pointer would break the aliasing rules.
        std::memcpy(&word, &xrgb[p * 4], 4);
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte must be 0.
        // Colour {63, 32, 5} widens to 255, 130, 20 and gives 0x00FF8214.
        const std::uint32_t expected = std::uint32_t{rgb[p * 3]} << 16 | std::uint32_t{rgb[p * 3 + 1]} << 8 | rgb[p * 3 + 2];
        ASSERT_EQ(word, expected) << "pixel " << p;
      }
    }
  }
}

}  // namespace
}  // namespace prism::host
