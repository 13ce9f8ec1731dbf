/*
 * Reads back what the polar scenes leave on the screen and in the table store, and works out
 * separately what should be there. The picture checks walk one band of lines and share
 * LineComponent and kRampBase to know which ramp a line uses. The two Stored functions need an
 * open, filled store; their tables can go through ReferencePolarMap to give a picture for
 * PictureMismatches.
 */
#include "polar_scene_checks.h"

#include <algorithm>

#include "display/component_tables.h"
#include "runtime/builtin_data.h"
#include "runtime/table_store.h"
#include "scenes/scene_tables.h"

namespace prism::scenes::testing {

namespace {

constexpr std::uint8_t kRampBase[3] = {display::kRedRampBase, display::kGreenRampBase, display::kBlueRampBase};

int LineComponent(int line) { return (line - kPictureFirstLine) % 3; }

}  // namespace

bool PictureIsWhite(const platform::ScanFrame& frame) {
  for (int line = kPictureFirstLine; line <= kPictureLastLine; ++line) {
    const auto white = static_cast<std::uint8_t>(kRampBase[LineComponent(line)] + 63);
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) {
      if (frame.At(x, line) != white) return false;
    }
  }
  return true;
}

bool PictureAtMostLevel(const platform::ScanFrame& frame, std::uint8_t level) {
  for (int line = kPictureFirstLine; line <= kPictureLastLine; ++line) {
    const std::uint8_t base = kRampBase[LineComponent(line)];
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) {
      const std::uint8_t shown = frame.At(x, line);
      // The subtraction is done in int, so a pixel below the ramp gives a negative number that
      // would pass the level test; the first condition rejects it.
      if (shown < base || shown - base > level) return false;
    }
  }
  return true;
}

int PictureMismatches(const platform::ScanFrame& frame, const std::vector<std::uint8_t>& picture) {
  int mismatches = 0;
  for (int line = kPictureFirstLine; line <= kPictureLastLine; ++line) {
    const int component = LineComponent(line);
    const int row = (line - kPictureFirstLine) / 2;
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) {
      const std::uint8_t colour = picture[static_cast<std::size_t>(row * 320 + x)];
      const auto expected = static_cast<std::uint8_t>(
          display::PrimaryTables[static_cast<std::size_t>(component)][colour] + kRampBase[component]);
      mismatches += frame.At(x, line) != expected;
    }
  }
  return mismatches;
}

std::vector<std::uint8_t> StoredPolarRows(const precalc::TableEntry& table) {
  platform::Segment block;
  runtime::TableGet(runtime::TableStoreHandle, table.offset + kPolarRowsOffset, 48'000, block.Far());
  return std::vector<std::uint8_t>(block.data(), block.data() + 48'000);
}

std::vector<std::uint8_t> StoredSquareTable(const precalc::TableEntry& table) {
  platform::Segment block;
  runtime::TableGet(runtime::TableStoreHandle, table.offset, precalc::kSquareTableStoredBytes, block.Far());
  // The whole segment is returned, not just the stored bytes, because ReferencePolarMap may index
  // the texture up to 65,535.
  return std::vector<std::uint8_t>(block.data(), block.data() + platform::kSegmentBytes);
}

std::vector<std::uint8_t> ReferencePolarMap(const std::vector<std::uint8_t>& angle,
                                            const std::vector<std::uint8_t>& depth,
                                            const std::vector<std::uint8_t>& texture, int stride, int angle_offset,
                                            int depth_offset) {
  std::vector<std::uint8_t> picture(48'000);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    // Angle 250 with offset 10 gives column 4. The remainder keeps the sign of the sum, so the
    // offsets must not take it below zero.
    const int u = (angle[i] + angle_offset) % 256;
    const int v = (depth[i] + depth_offset) % 256;
    picture[i] = texture[static_cast<std::size_t>((v * stride + u) % 65'536)];
  }
  return picture;
}

display::Palette BlockPalette(std::uint16_t offset) {
  const auto bytes = runtime::BuiltinPalette(static_cast<runtime::BuiltinPaletteOffset>(offset));
  display::Palette palette{};
  std::copy(bytes.begin(), bytes.end(), palette.begin());
  return palette;
}

display::Palette RaisedFromBlack(const display::Palette& target, int steps) {
  display::Palette palette{};
  // Gives the result of single steps directly: a target of 10 stands at 4 after 4 steps and stays
  // at 10 from step 10 on.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(std::min<int>(target[i], steps));
  return palette;
}

display::Palette LoweredByTwo(const display::Palette& palette, int steps) {
  display::Palette lowered = palette;
  for (std::uint8_t& level : lowered) {
    for (int step = 0; step < steps; ++step) {
      // An odd level stops at 1 and an even one at 0: 5 goes to 3, then 1, and stays there.
      if (level > 1) level = static_cast<std::uint8_t>(level - 2);
    }
  }
  return lowered;
}

display::Palette AllLevels(std::uint8_t level) {
  display::Palette palette{};
  palette.fill(level);
  return palette;
}

}  // namespace prism::scenes::testing
