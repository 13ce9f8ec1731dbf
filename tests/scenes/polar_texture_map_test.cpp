#include <gtest/gtest.h>

#include "scenes/polar_texture_map.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::Segment;
using prism::testing::MachineTest;

// A texture whose every texel holds a hash of its own index, so that the
// texel read can be told from its neighbours.
std::uint8_t TexelMark(std::uint32_t index) { return static_cast<std::uint8_t>((index * 2'654'435'761u) >> 24); }

class PolarTextureMapTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    angle_ = std::make_unique<Segment>();
    depth_ = std::make_unique<Segment>();
    texture_ = std::make_unique<Segment>();
    frame_ = std::make_unique<Segment>();
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      (*texture_)[static_cast<std::uint16_t>(i)] = TexelMark(i);
    }
  }
  void TearDown() override {
    angle_.reset();
    depth_.reset();
    texture_.reset();
    frame_.reset();
    MachineTest::TearDown();
  }
  std::unique_ptr<Segment> angle_, depth_, texture_, frame_;
};

struct LookupCase {
  const char* name;
  std::uint8_t angle, depth;
  std::uint16_t stride;
  std::uint8_t angle_offset, depth_offset;
  std::uint32_t texel;  // the index the pixel must read
};

TEST_F(PolarTextureMapTest, OnePixelReadsTheTexelOfItsRowAndColumn) {
  const LookupCase cases[] = {
      {"straight", 10, 20, 256, 0, 0, 20 * 256 + 10},
      {"sheared by one", 10, 20, 257, 0, 0, 5'150},
      {"stride past a row wraps the index", 10, 255, 265, 0, 0, (255 * 265 + 10) % 65'536},
      {"angle offset wraps at 256", 250, 20, 256, 10, 0, 20 * 256 + 4},
      {"depth offset wraps at 256", 10, 250, 256, 0, 8, 2 * 256 + 10},
      {"backward shear", 0, 200, 245, 0, 0, 200 * 245},
      {"both offsets", 1, 2, 257, 3, 4, 6 * 257 + 4},
  };
  for (const LookupCase& c : cases) {
    // Pixel 0, a pixel inside and the last of the 48,000.
    for (const std::uint16_t i : {std::uint16_t{0}, std::uint16_t{17'321}, std::uint16_t{47'999}}) {
      (*angle_)[i] = c.angle;
      (*depth_)[i] = c.depth;
    }
    PolarTextureMap(*angle_, *depth_, *texture_, *frame_, c.stride, c.angle_offset, c.depth_offset);
    for (const std::uint16_t i : {std::uint16_t{0}, std::uint16_t{17'321}, std::uint16_t{47'999}}) {
      EXPECT_EQ((*frame_)[i], TexelMark(c.texel)) << c.name << " at " << i;
    }
  }
}

// Exactly 48,000 pixels are written: the frame's rows 150 and beyond keep
// what they held.
TEST_F(PolarTextureMapTest, WritesOnlyTheFirst150Rows) {
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) (*frame_)[static_cast<std::uint16_t>(i)] = 0xA5;
  texture_->bytes()[0] = 0;
  PolarTextureMap(*angle_, *depth_, *texture_, *frame_, 256, 0, 0);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ((*frame_)[static_cast<std::uint16_t>(i)], i < kPolarMapPixels ? 0 : 0xA5) << i;
  }
}

// The whole map against the formula over varied tables and every stride
// the scenes use (243 to 267).
TEST_F(PolarTextureMapTest, WholeMapFollowsTheFormula) {
  for (std::uint16_t i = 0; i < kPolarMapPixels; ++i) {
    (*angle_)[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    (*depth_)[i] = static_cast<std::uint8_t>((i >> 3) ^ (i * 13));
  }
  for (std::uint16_t stride = 243; stride <= 267; stride += 6) {
    const std::uint8_t angle_offset = static_cast<std::uint8_t>(stride * 3);
    const std::uint8_t depth_offset = static_cast<std::uint8_t>(stride * 5);
    PolarTextureMap(*angle_, *depth_, *texture_, *frame_, stride, angle_offset, depth_offset);
    for (std::uint16_t i = 0; i < kPolarMapPixels; ++i) {
      const std::uint32_t u = ((*angle_)[i] + angle_offset) % 256u;
      const std::uint32_t v = ((*depth_)[i] + depth_offset) % 256u;
      ASSERT_EQ((*frame_)[i], TexelMark((v * stride + u) % 65'536u)) << "stride " << stride << " pixel " << i;
    }
  }
}

}  // namespace
}  // namespace prism::scenes
