#include "platform/host/line_blender.h"

#include <algorithm>
#include <cstring>

namespace prism::host {

namespace {

using platform::ScanFrame;

constexpr int kSourceRowBytes = ScanFrame::kWidth * 3;

// Output row y is centred (y + 1/2) x 400 / height lines down the frame.
// Positions are counted in units of 1 / (2 x height) line so that every
// centre and box edge is a whole number and the weights can be exact.
LineBlender::RowTaps BlendedRow(int y, int height) {
  const std::int64_t line_units = 2 * std::int64_t{height};
  const std::int64_t centre = (2 * std::int64_t{y} + 1) * ScanFrame::kHeight;
  const std::int64_t box_first = centre - 3 * std::int64_t{height};
  const std::int64_t box_end = centre + 3 * std::int64_t{height};
  // The covered length from the box's top, rounded to weight units. Taking
  // each weight as a difference of these makes the weights of a row add up
  // to exactly three lines, and since a shift by one whole line shifts the
  // rounding by exactly kWeightOne, lines three apart share one line's
  // worth: each colour component gets exactly kWeightOne.
  const auto covered = [&](std::int64_t position) {
    const std::int64_t units = position - box_first;
    return static_cast<std::uint32_t>((units * LineBlender::kWeightOne + line_units / 2) / line_units);
  };
  LineBlender::RowTaps taps;
  // Floor division: the box starts above the frame for the first rows.
  std::int64_t line = box_first >= 0 ? box_first / line_units : -((-box_first + line_units - 1) / line_units);
  for (; line * line_units < box_end; ++line) {
    const std::int64_t overlap_first = std::max(box_first, line * line_units);
    const std::int64_t overlap_end = std::min(box_end, (line + 1) * line_units);
    const std::uint32_t weight = covered(overlap_end) - covered(overlap_first);
    // Beyond the picture is the black border.
    if (weight == 0 || line < 0 || line >= ScanFrame::kHeight) continue;
    if (taps.count == 0) taps.first_line = static_cast<int>(line);
    taps.weight[static_cast<std::size_t>(line - taps.first_line)] = weight;
    taps.count = static_cast<int>(line - taps.first_line) + 1;
  }
  return taps;
}

LineBlender::RowTaps NearestRow(int y, int height) {
  LineBlender::RowTaps taps;
  taps.first_line = static_cast<int>((2 * std::int64_t{y} + 1) * ScanFrame::kHeight / (2 * std::int64_t{height}));
  taps.count = 1;
  taps.weight[0] = LineBlender::kWeightOne;
  return taps;
}

}  // namespace

LineBlender::LineBlender(int width, int height, bool raw_lines)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      raw_lines_(raw_lines),
      line_rgb_(static_cast<std::size_t>(ScanFrame::kHeight) * kSourceRowBytes),
      row_rgb_(kSourceRowBytes) {
  rows_.reserve(static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) rows_.push_back(raw_lines_ ? NearestRow(y, height_) : BlendedRow(y, height_));
  columns_.reserve(static_cast<std::size_t>(width_));
  for (int x = 0; x < width_; ++x) {
    columns_.push_back(static_cast<std::uint16_t>((2 * std::int64_t{x} + 1) * ScanFrame::kWidth / (2 * std::int64_t{width_})));
  }
}

void LineBlender::ConvertLines(const ScanFrame& frame) {
  // The DAC's 6-bit components widened so that 63 becomes 255.
  std::array<std::uint8_t, 768> palette;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::uint8_t v = frame.dac[i] & 0x3F;
    palette[i] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
  }
  std::uint8_t* out = line_rgb_.data();
  for (const std::uint8_t index : frame.indexed) {
    std::memcpy(out, &palette[std::size_t{index} * 3], 3);
    out += 3;
  }
}

void LineBlender::Blend(const ScanFrame& frame, std::uint8_t* rgb, std::size_t pitch) {
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 3;
  if (!frame.graphics) {
    // Text mode: the planes are not shown.
    for (int y = 0; y < height_; ++y) std::memset(rgb + static_cast<std::size_t>(y) * pitch, 0, row_bytes);
    return;
  }
  ConvertLines(frame);
  const bool whole_multiple = width_ % ScanFrame::kWidth == 0;
  const int repeat = width_ / ScanFrame::kWidth;
  std::array<std::uint32_t, kSourceRowBytes> sum;
  for (int y = 0; y < height_; ++y) {
    const RowTaps& taps = rows_[static_cast<std::size_t>(y)];
    sum.fill(0);
    for (int t = 0; t < taps.count; ++t) {
      const std::uint8_t* line = &line_rgb_[static_cast<std::size_t>(taps.first_line + t) * kSourceRowBytes];
      const std::uint32_t weight = taps.weight[static_cast<std::size_t>(t)];
      for (int i = 0; i < kSourceRowBytes; ++i) sum[static_cast<std::size_t>(i)] += line[i] * weight;
    }
    // Three lines can add up past full intensity where neighbouring rows
    // differ; such a component stays at 255.
    for (int i = 0; i < kSourceRowBytes; ++i) {
      const std::uint32_t level = (sum[static_cast<std::size_t>(i)] + kWeightOne / 2) / kWeightOne;
      row_rgb_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::min<std::uint32_t>(level, 255));
    }
    std::uint8_t* out = rgb + static_cast<std::size_t>(y) * pitch;
    if (whole_multiple) {
      for (int x = 0; x < ScanFrame::kWidth; ++x) {
        const std::uint8_t* pixel = &row_rgb_[static_cast<std::size_t>(x) * 3];
        for (int k = 0; k < repeat; ++k, out += 3) std::memcpy(out, pixel, 3);
      }
    } else {
      for (const std::uint16_t column : columns_) {
        std::memcpy(out, &row_rgb_[std::size_t{column} * 3], 3);
        out += 3;
      }
    }
  }
}

}  // namespace prism::host
