#include "scenes/bump_light.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "precalc/light_maps.h"
#include "precalc/table_directory.h"
#include "runtime/table_store.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::ChunkyBuffer;
using platform::Segment;
using prism::testing::MachineTest;

constexpr int kWidth = platform::kChunkyWidth;
constexpr int kHeight = platform::kChunkyHeight;
constexpr int kHalf = kBumpLightSize / 2;

std::uint8_t Mark(std::uint32_t index) { return static_cast<std::uint8_t>((index * 2'654'435'761u) >> 24); }

// The light-map coordinate for an offset from the light's aim.
int Coordinate(int offset) {
  const int distance = std::abs(offset);
  return (distance > kHalf ? 0 : kHalf - distance) / 2;
}

class BumpLightTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    relief_ = std::make_unique<Segment>();
    light_map_ = std::make_unique<Segment>();
    output_ = std::make_unique<ChunkyBuffer>();
    for (std::uint16_t i = 0; i < 16'384; ++i) (*light_map_)[i] = Mark(i);
  }
  void TearDown() override {
    relief_.reset();
    light_map_.reset();
    output_.reset();
    MachineTest::TearDown();
  }
  void FillRelief(std::uint8_t value) {
    for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) (*relief_)[i] = value;
  }
  void FillOutput(std::uint8_t value) {
    for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) (*output_)[i] = value;
  }
  std::uint8_t Height(int x, int y) const { return (*relief_)[static_cast<std::uint16_t>(y * kWidth + x)]; }
  std::uint8_t Out(int x, int y) const { return (*output_)[static_cast<std::uint16_t>(y * kWidth + x)]; }

  // What one point of the square adds, worked out from the relief with the
  // neighbours off the image standing in as the pixel itself.
  std::uint8_t Expected(std::int16_t lx, std::int16_t ly, int x, int y) const {
    const int p = y * kWidth + x;
    const auto at = [&](int q) { return int{(*relief_)[static_cast<std::uint16_t>(q)]}; };
    const int left = p > 0 ? at(p - 1) : at(p);
    const int right = p < platform::kChunkyBytes - 1 ? at(p + 1) : at(p);
    const int up = y > 0 ? at(p - kWidth) : at(p);
    const int down = y < kHeight - 1 ? at(p + kWidth) : at(p);
    const int ex = Coordinate((x - lx - kHalf) - (right - left));
    const int ey = Coordinate((y - ly - kHalf) - (down - up));
    return (*light_map_)[static_cast<std::uint16_t>(ey * kHalf + ex)];
  }
  void ExpectSquare(std::int16_t lx, std::int16_t ly, std::uint8_t before) const {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= lx && x < lx + kBumpLightSize && y >= ly && y < ly + kBumpLightSize;
        const auto expected = static_cast<std::uint8_t>(before + (inside ? Expected(lx, ly, x, y) : 0));
        ASSERT_EQ(Out(x, y), expected) << "(" << x << ", " << y << ") light at " << lx << ", " << ly;
      }
    }
  }
  std::unique_ptr<Segment> relief_, light_map_;
  std::unique_ptr<ChunkyBuffer> output_;
};

TEST_F(BumpLightTest, FlatReliefCentresTheSpotOnTheSquare) {
  FillRelief(77);
  FillOutput(5);
  BumpLight(0, 0, *relief_, *light_map_, *output_);
  // The brightest texel (64, 64) at (128, 128), its neighbours one texel off
  // for every two pixels.
  EXPECT_EQ(Out(128, 128), static_cast<std::uint8_t>(5 + Mark(64 * 128 + 64)));
  EXPECT_EQ(Out(130, 128), static_cast<std::uint8_t>(5 + Mark(64 * 128 + 63)));
  EXPECT_EQ(Out(128, 126), static_cast<std::uint8_t>(5 + Mark(63 * 128 + 64)));
  ExpectSquare(0, 0, 5);
}

TEST_F(BumpLightTest, SlopedAndEdgeReliefFollowsTheFormula) {
  // A relief with slopes both ways, rows 0 and 199 and both ends included.
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) (*relief_)[i] = static_cast<std::uint8_t>(Mark(i) % 200);
  struct Case {
    std::int16_t lx, ly;
  };
  // The light's extremes on its circle (lx -62 to 82, ly -52 to 92), and
  // the squares that hold the first and the last pixel.
  const Case cases[] = {{-62, 20}, {82, 20}, {10, -52}, {10, 92}, {0, 0}, {64, -56}, {-200, -200}, {400, 0}};
  for (const Case& c : cases) {
    FillOutput(9);
    BumpLight(c.lx, c.ly, *relief_, *light_map_, *output_);
    ExpectSquare(c.lx, c.ly, 9);
  }
}

TEST_F(BumpLightTest, SquareLeftOfTheScreenIsSkipped) {
  // With lx = -62 the square's columns 0 to 61 lie left of the screen: they
  // must not land on the row above's end.
  FillRelief(40);
  FillOutput(0);
  BumpLight(-62, 10, *relief_, *light_map_, *output_);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 194; x < kWidth; ++x) ASSERT_EQ(Out(x, y), 0) << x << ", " << y;
  }
  EXPECT_EQ(Out(66, 138), Mark(64 * 128 + 64));
  for (std::uint32_t i = platform::kChunkyBytes; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ((*output_)[static_cast<std::uint16_t>(i)], 0) << "tail " << i;
  }
}

TEST_F(BumpLightTest, OutputWrapsAt256) {
  FillRelief(0);
  FillOutput(250);
  BumpLight(0, 0, *relief_, *light_map_, *output_);
  EXPECT_EQ(Out(128, 128), static_cast<std::uint8_t>(250 + Mark(64 * 128 + 64)));
}

TEST_F(BumpLightTest, BuiltLightMapGives123AtTheCentre) {
  runtime::InitTableStore();
  ASSERT_TRUE(runtime::XmsDetect());
  runtime::TableStoreHandle = runtime::XmsAllocate(runtime::kTableStoreKb);
  ASSERT_NE(runtime::TableStoreHandle, 0);
  precalc::BuildBumpLight();
  ASSERT_TRUE(runtime::TableGet(runtime::TableStoreHandle, precalc::kBumpLightTable.offset,
                                precalc::kBumpLightTable.length, light_map_->Far()));
  FillRelief(90);
  FillOutput(0);
  BumpLight(0, 0, *relief_, *light_map_, *output_);
  EXPECT_EQ(Out(128, 128), 123);
  // Outside the square: columns 256 to 319.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 256; x < kWidth; ++x) ASSERT_EQ(Out(x, y), 0);
  }
  // The spot's rim: a point 129 pixels off the aim reads texel 0.
  EXPECT_EQ(Out(0, 128), 0);
  runtime::TableStoreHandle = 0;
}

}  // namespace
}  // namespace prism::scenes
