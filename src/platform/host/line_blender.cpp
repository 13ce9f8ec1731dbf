#include "platform/host/line_blender.h"

#include <algorithm>
#include <cstring>

namespace prism::host {

namespace {

using platform::ScanFrame;

constexpr int kSourceRowBytes = ScanFrame::kWidth * 3;
static_assert(255 * 3 * LineBlender::kWeightOne <= 0xFFFF, "a row's sums must fit 16 bits");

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
    const auto weight = static_cast<std::uint16_t>(covered(overlap_end) - covered(overlap_first));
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
  taps.weight[0] = static_cast<std::uint16_t>(LineBlender::kWeightOne);
  return taps;
}

}  // namespace

LineBlender::LineBlender(int width, int height, bool raw_lines, Layout layout)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      raw_lines_(raw_lines),
      layout_(layout),
      line_rgb_(static_cast<std::size_t>(ScanFrame::kHeight) * kSourceRowBytes),
      row_rgb_(kSourceRowBytes),
      row_sum_(kSourceRowBytes) {
  rows_.reserve(static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) rows_.push_back(raw_lines_ ? NearestRow(y, height_) : BlendedRow(y, height_));
  columns_.reserve(static_cast<std::size_t>(width_));
  for (int x = 0; x < width_; ++x) {
    columns_.push_back(static_cast<std::uint16_t>((2 * std::int64_t{x} + 1) * ScanFrame::kWidth / (2 * std::int64_t{width_})));
    text_columns_.push_back(
        static_cast<std::uint16_t>((2 * std::int64_t{x} + 1) * ScanFrame::kTextWidth / (2 * std::int64_t{width_})));
  }
  for (int y = 0; y < height_; ++y) {
    text_rows_.push_back(static_cast<std::uint16_t>((2 * std::int64_t{y} + 1) * ScanFrame::kHeight / (2 * std::int64_t{height_})));
  }
}

void LineBlender::DrawText(const ScanFrame& frame, std::uint8_t* rgb, std::size_t pitch) const {
  std::array<std::array<std::uint8_t, 3>, 16> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const std::uint8_t v = platform::kTextColours[i][c];
      colours[i][c] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
    }
  }
  std::array<std::uint32_t, 16> words;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    words[i] = std::uint32_t{colours[i][0]} << 16 | std::uint32_t{colours[i][1]} << 8 | colours[i][2];
  }
  const std::size_t row_bytes = RowBytes();
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* out = rgb + static_cast<std::size_t>(y) * pitch;
    const std::uint16_t line = text_rows_[static_cast<std::size_t>(y)];
    if (y > 0 && text_rows_[static_cast<std::size_t>(y - 1)] == line) {
      std::memcpy(out, out - pitch, row_bytes);
      continue;
    }
    const std::uint8_t* dots = frame.text.data() + std::size_t{line} * ScanFrame::kTextWidth;
    if (layout_ == Layout::kXrgb32) {
      for (const std::uint16_t column : text_columns_) {
        std::memcpy(out, &words[dots[column] & 0x0F], 4);
        out += 4;
      }
      continue;
    }
    for (const std::uint16_t column : text_columns_) {
      std::memcpy(out, colours[dots[column] & 0x0F].data(), 3);
      out += 3;
    }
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

void LineBlender::SpreadColumns(std::uint8_t* out) const {
  const std::uint8_t* row = row_rgb_.data();
  if (width_ == ScanFrame::kWidth * 4) {
    // The recorder's width: each pixel four times, as three 32-bit stores.
    for (int x = 0; x < ScanFrame::kWidth; ++x, row += 3, out += 12) {
      const std::uint32_t r = row[0], g = row[1], b = row[2];
      const std::uint32_t first = r | g << 8 | b << 16 | r << 24;
      const std::uint32_t second = g | b << 8 | r << 16 | g << 24;
      const std::uint32_t third = b | r << 8 | g << 16 | b << 24;
      std::memcpy(out, &first, 4);
      std::memcpy(out + 4, &second, 4);
      std::memcpy(out + 8, &third, 4);
    }
    return;
  }
  for (const std::uint16_t column : columns_) {
    const std::uint8_t* pixel = row + std::size_t{column} * 3;
    out[0] = pixel[0];
    out[1] = pixel[1];
    out[2] = pixel[2];
    out += 3;
  }
}

void LineBlender::SpreadColumnsToWords(std::uint8_t* out) const {
  const std::uint8_t* row = row_rgb_.data();
  for (const std::uint16_t column : columns_) {
    const std::uint8_t* pixel = row + std::size_t{column} * 3;
    const std::uint32_t word = std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
    std::memcpy(out, &word, 4);
    out += 4;
  }
}

void LineBlender::Blend(const ScanFrame& frame, std::uint8_t* rgb, std::size_t pitch) {
  const std::size_t row_bytes = RowBytes();
  if (!frame.graphics) {
    DrawText(frame, rgb, pitch);
    return;
  }
  ConvertLines(frame);
  std::uint16_t* sum = row_sum_.data();
  for (int y = 0; y < height_; ++y) {
    const RowTaps& taps = rows_[static_cast<std::size_t>(y)];
    std::uint8_t* out = rgb + static_cast<std::size_t>(y) * pitch;
    // Rows made of the same lines with the same weights (nearest-line rows
    // mostly) are the row above again.
    if (y > 0) {
      const RowTaps& above = rows_[static_cast<std::size_t>(y - 1)];
      if (above.count == taps.count && above.first_line == taps.first_line && above.weight == taps.weight) {
        std::memcpy(out, out - pitch, row_bytes);
        continue;
      }
    }
    std::fill(sum, sum + kSourceRowBytes, std::uint16_t{0});
    for (int t = 0; t < taps.count; ++t) {
      const std::uint8_t* line = &line_rgb_[static_cast<std::size_t>(taps.first_line + t) * kSourceRowBytes];
      const std::uint16_t weight = taps.weight[static_cast<std::size_t>(t)];
      for (int i = 0; i < kSourceRowBytes; ++i) sum[i] = static_cast<std::uint16_t>(sum[i] + line[i] * weight);
    }
    // Three lines can add up past full intensity where neighbouring rows
    // differ; such a component stays at 255.
    // (Kept in 16 bits and free of branches so that it runs in vector
    // lanes.)
    std::uint8_t* levels = row_rgb_.data();
    for (int i = 0; i < kSourceRowBytes; ++i) {
      const auto level = static_cast<std::uint16_t>((sum[i] + kWeightOne / 2) / kWeightOne);
      levels[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(level, 255));
    }
    layout_ == Layout::kXrgb32 ? SpreadColumnsToWords(out) : SpreadColumns(out);
  }
}

}  // namespace prism::host
