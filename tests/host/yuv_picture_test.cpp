// The recorder's RGB to YUV 4:2:0 conversion: known colours by hand from
// the BT.709 limited-range formula, and any picture against the same
// formula in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "platform/host/headless/yuv_picture.h"

namespace prism::host {
namespace {

struct Yuv {
  double y, u, v;
};

// The formula itself: Y' from the BT.709 weights, then 219 and 224 steps.
Yuv Reference(double r, double g, double b) {
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {16 + 219 * y / 255, 128 + 224 * (b - y) / 1.8556 / 255, 128 + 224 * (r - y) / 1.5748 / 255};
}

struct ColourCase {
  const char* name;
  std::uint8_t r, g, b;
  std::uint8_t y, u, v;
};

TEST(YuvPictureTest, KnownColoursComeOutAtTheirLimitedRangeValues) {
  const std::vector<ColourCase> cases = {
      {"black", 0, 0, 0, 16, 128, 128},      {"white", 255, 255, 255, 235, 128, 128},
      {"grey", 128, 128, 128, 126, 128, 128}, {"red", 255, 0, 0, 63, 102, 240},
      {"green", 0, 255, 0, 173, 42, 26},      {"blue", 0, 0, 255, 32, 240, 118},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A 2 x 2 picture of the colour: four Y samples, one U, one V.
    // Made in one allocation: growing it by insert draws a false
    // -Wstringop-overflow from GCC 12's release build.
    std::vector<std::uint8_t> rgb(4 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = c.r;
      rgb[i + 1] = c.g;
      rgb[i + 2] = c.b;
    }
    std::vector<std::uint8_t> yuv(Yuv420Bytes(2, 2));
    ConvertToYuv420(rgb.data(), 6, 2, 2, yuv.data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(yuv[static_cast<std::size_t>(i)], c.y);
    EXPECT_EQ(yuv[4], c.u);
    EXPECT_EQ(yuv[5], c.v);
  }
}

TEST(YuvPictureTest, AnyPictureFollowsTheFormulaWithChromaFromEachBlocksMean) {
  constexpr int kWidth = 64, kHeight = 48;
  // A pitch wider than a row: the bytes beyond it must not be read into
  // the picture.
  constexpr std::size_t kPitch = kWidth * 3 + 9;
  std::mt19937 random(21);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> rgb(kPitch * kHeight);
  for (auto& value : rgb) value = static_cast<std::uint8_t>(byte(random));
  std::vector<std::uint8_t> yuv(Yuv420Bytes(kWidth, kHeight));
  ConvertToYuv420(rgb.data(), kPitch, kWidth, kHeight, yuv.data());

  const auto at = [&](int x, int y, int c) { return rgb[static_cast<std::size_t>(y) * kPitch + x * 3 + c]; };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Yuv expected = Reference(at(x, y, 0), at(x, y, 1), at(x, y, 2));
      ASSERT_NEAR(yuv[static_cast<std::size_t>(y * kWidth + x)], expected.y, 0.51) << x << "," << y;
    }
  }
  const std::size_t u_plane = kWidth * kHeight, v_plane = u_plane + kWidth * kHeight / 4;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      double mean[3] = {};
      for (int c = 0; c < 3; ++c) {
        mean[c] = (at(x, y, c) + at(x + 1, y, c) + at(x, y + 1, c) + at(x + 1, y + 1, c)) / 4.0;
      }
      const Yuv expected = Reference(mean[0], mean[1], mean[2]);
      const std::size_t i = static_cast<std::size_t>((y / 2) * (kWidth / 2) + x / 2);
      ASSERT_NEAR(yuv[u_plane + i], expected.u, 0.51) << x << "," << y;
      ASSERT_NEAR(yuv[v_plane + i], expected.v, 0.51) << x << "," << y;
    }
  }
}

}  // namespace
TEST(YuvPictureTest, ManyPixelsAtATimeGiveTheBytesOfABlockAtATime) {
  // Widths with every remainder the vector loops (32, then 16 pixels at a
  // time) leave to each other and to the blocks, and the extremes of every
  // component, which the 16-bit steps must carry.
  std::mt19937 random(22);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const int width : {16, 38, 48, 1280, 1286, 1302}) {
    constexpr int kHeight = 6;
    const std::size_t pitch = static_cast<std::size_t>(width) * 3 + 5;
    std::vector<std::uint8_t> rgb(pitch * kHeight);
    for (auto& value : rgb) value = static_cast<std::uint8_t>(byte(random));
    std::fill_n(rgb.begin(), pitch, std::uint8_t{255});
    std::fill_n(rgb.begin() + static_cast<std::ptrdiff_t>(pitch), pitch, std::uint8_t{0});
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) rgb[2 * pitch + 3 * x + x % 3] = 255;
    std::vector<std::uint8_t> vectors(Yuv420Bytes(width, kHeight)), blocks(vectors.size());
    ConvertToYuv420(rgb.data(), pitch, width, kHeight, vectors.data());
    ConvertToYuv420OneByOne(rgb.data(), pitch, width, kHeight, blocks.data());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      ASSERT_EQ(vectors[i], blocks[i]) << "width " << width << ", byte " << i;
    }
  }
}

}  // namespace prism::host
