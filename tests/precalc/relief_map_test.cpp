#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "display/palette.h"
#include "precalc/relief_map.h"
#include "precalc/table_directory.h"
#include "precalc_fixture.h"
#include "runtime/builtin_data.h"

namespace prism::precalc {
namespace {

// A small picture that shows the fault: stripes and a ramp of colours whose
// palette entries have different component sums, so that every step of the
// grey conversion and of the in-place smoothing leaves its mark.
struct FixturePicture {
  std::array<std::uint8_t, 64'000> pixels{};
  display::Palette palette{};

  FixturePicture() {
    for (int i = 0; i < 256; ++i) {
      palette[static_cast<std::size_t>(i * 3)] = static_cast<std::uint8_t>(i % 64);
      palette[static_cast<std::size_t>(i * 3 + 1)] = static_cast<std::uint8_t>((i * 7) % 64);
      palette[static_cast<std::size_t>(i * 3 + 2)] = static_cast<std::uint8_t>((i * 13 + 5) % 64);
    }
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>((x / 8 + y * 3 + (x * y) % 17) & 0xFF);
      }
    }
  }

  int Grey(std::uint8_t index) const {
    const std::size_t e = std::size_t{index} * 3;
    return (palette[e] + palette[e + 1] + palette[e + 2]) / 3 * 4;
  }
};

class ReliefMapTest : public testing::PrecalcTest {};

TEST_F(ReliefMapTest, GreyLevelsSmoothedInPlaceInsideAnUntouchedBorder) {
  const FixturePicture picture;
  display::WorkPalette.fill(0);
  BuildReliefMapFrom(picture.pixels, picture.palette);
  const std::vector<std::uint8_t> relief = ReadTable(kReliefMap);

  // The expected map, filtered in place in the same scan order: the left and
  // upper neighbours are already smoothed when a pixel is computed.
  std::vector<int> expected(64'000);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = picture.Grey(picture.pixels[i]);
  for (int y = 1; y <= 198; ++y) {
    for (int x = 1; x <= 318; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) sum += expected[static_cast<std::size_t>((y + dy) * 320 + x + dx)];
      }
      expected[static_cast<std::size_t>(y * 320 + x)] = sum / 10;
    }
  }
  int border = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 320 + x);
      ASSERT_EQ(relief[i], expected[i]) << x << ", " << y;
      if (x == 0 || x == 319 || y == 0 || y == 199) {
        ASSERT_EQ(relief[i], picture.Grey(picture.pixels[i])) << x << ", " << y;
        ++border;
      }
    }
  }
  EXPECT_EQ(border, 2 * 320 + 2 * 198);
  // The picture's palette stays behind for the opening set-up to replace.
  EXPECT_EQ(display::WorkPalette, picture.palette);
  EXPECT_EQ(Console(), "\u25A0");
}

TEST_F(ReliefMapTest, GreyLevelsReachAtMost252) {
  FixturePicture picture;
  picture.palette.fill(63);
  picture.pixels.fill(9);
  BuildReliefMapFrom(picture.pixels, picture.palette);
  const std::vector<std::uint8_t> relief = ReadTable(kReliefMap);
  EXPECT_EQ(relief[0], 252);
  // 9 x 252 div 10 at the first smoothed pixel.
  EXPECT_EQ(relief[321], 226);
}

// The built-in picture through its own palette: the same map as from the
// blocks directly, with the outermost rows and columns as grey levels.
TEST_F(ReliefMapTest, BuiltInPicture) {
  BuildReliefMap();
  const std::vector<std::uint8_t> relief = ReadTable(kReliefMap);
  const auto picture = runtime::BuiltinPicture();
  const auto palette = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kPicture);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), display::WorkPalette.begin()));
  auto grey = [&](std::size_t i) {
    const std::size_t e = std::size_t{picture[i]} * 3;
    return (palette[e] + palette[e + 1] + palette[e + 2]) / 3 * 4;
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (x != 0 && x != 319 && y != 0 && y != 199) continue;
      const std::size_t i = static_cast<std::size_t>(y * 320 + x);
      ASSERT_EQ(relief[i], grey(i)) << x << ", " << y;
    }
  }
  std::array<std::uint8_t, 64'000> copy{};
  std::copy(picture.begin(), picture.end(), copy.begin());
  BuildReliefMapFrom(copy, palette);
  EXPECT_EQ(ReadTable(kReliefMap), relief);
}

}  // namespace
}  // namespace prism::precalc
