#pragma once
// Turns a scanned frame into RGB pixels at an output size: three bytes a
// pixel (R, G, B) for the recorder and the web page, or one 32-bit word a
// pixel (0x00RRGGBB) where the window's own surfaces take that and
// copying it needs no conversion.
//
// Every screen line of the show carries one colour component (lines cycle
// red, green, blue), and a CRT seen from a normal distance mixes
// neighbouring lines into full colour. Blending reproduces that: each output
// row sums the source lines under a box exactly three lines tall, centred on
// the row's position, each line weighted by how much of it the box covers.
// The weights add up to three lines, so over any uniform colour-split area
// the red, green and blue lines each count exactly once and the area comes
// out at its full source colour. Outside the 400 lines the box sees black,
// as a CRT's border is. Raw mode shows the nearest line unmixed instead.
// Columns are always the nearest source pixel. Text mode has no colour
// split; its 640 x 400 dots are shown as they are, the nearest at each
// output pixel, in the same 4:3 frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scan_frame.h"

namespace prism::host {

class LineBlender {
 public:
  // Weights are fixed point with this many units per whole source line:
  // three lines of full intensity still sum within 16 bits, so the sums run
  // in 16-bit lanes. A sixty-fourth of a line is far finer than the eye
  // can tell, and the weights per colour component stay exact.
  static constexpr std::uint32_t kWeightOne = 1u << 6;
  // A box three lines tall can touch at most four lines.
  static constexpr int kMaxTaps = 4;

  struct RowTaps {
    int first_line = 0;
    int count = 0;
    std::array<std::uint16_t, kMaxTaps> weight{};
  };

  enum class Layout { kRgb24, kXrgb32 };

  LineBlender(int width, int height, bool raw_lines, Layout layout = Layout::kRgb24);

  int width() const { return width_; }
  int height() const { return height_; }
  bool raw_lines() const { return raw_lines_; }
  // Bytes of one tightly packed output picture.
  std::size_t PictureBytes() const { return RowBytes() * static_cast<std::size_t>(height_); }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * (layout_ == Layout::kRgb24 ? 3 : 4); }
  // The lines and weights that make output row y (for tests and tools).
  const RowTaps& Row(int y) const { return rows_[static_cast<std::size_t>(y)]; }

  // Writes height rows of width pixels, pitch bytes apart.
  void Blend(const platform::ScanFrame& frame, std::uint8_t* rgb, std::size_t pitch);

 private:
  void ConvertLines(const platform::ScanFrame& frame);
  void SpreadColumns(std::uint8_t* out) const;
  void SpreadColumnsToWords(std::uint8_t* out) const;
  void DrawText(const platform::ScanFrame& frame, std::uint8_t* rgb, std::size_t pitch) const;

  int width_;
  int height_;
  bool raw_lines_;
  Layout layout_;
  std::vector<RowTaps> rows_;
  // Source column of each output column.
  std::vector<std::uint16_t> columns_;
  // Text dot column of each output column, text line of each output row.
  std::vector<std::uint16_t> text_columns_;
  std::vector<std::uint16_t> text_rows_;
  // Scratch: the frame's lines through its DAC, 8-bit RGB.
  std::vector<std::uint8_t> line_rgb_;
  // Scratch: one output row at source width before the columns are spread.
  std::vector<std::uint8_t> row_rgb_;
  std::vector<std::uint16_t> row_sum_;
};

}  // namespace prism::host
