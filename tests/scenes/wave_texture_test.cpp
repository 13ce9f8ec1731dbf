#include <gtest/gtest.h>

#include <vector>

#include "scenes/wave_tables.h"
#include "scenes/wave_texture.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::Segment;
using prism::testing::MachineTest;

class WaveTextureTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ComputeWaveTables();
  }
};

std::uint8_t WaveValue(int x, int y, int c) {
  const WaveTable& s = WaveTables.sine;
  const WaveTable& k = WaveTables.cosine;
  return static_cast<std::uint8_t>(s[x + y] + s[c] + k[y] + s[x] + k[y + c] + s[c + x]);
}

// The texture written out plainly, four stores per value in their order, on
// a copy of what the buffer held.
std::vector<std::uint8_t> ReferenceTexture(const Segment& before, int c) {
  std::vector<std::uint8_t> texture(before.data(), before.data() + platform::kSegmentBytes);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const std::uint8_t w = WaveValue(x, y, c);
      texture[static_cast<std::size_t>(y * 255 + x)] = w;
      texture[static_cast<std::size_t>(y * 255 + 255 - x)] = w;
      texture[static_cast<std::size_t>((255 - y) * 255 + x)] = w;
      texture[static_cast<std::size_t>((255 - y) * 255 + 255 - x)] = w;
    }
  }
  return texture;
}

void FillWithPattern(Segment& texture) {
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    texture[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i * 31 + 7);
  }
}

// The tunnel builds with 62 and the disc with 63: both against the plain
// reference, and the 255 bytes behind position 65,280 keep what was there.
TEST_F(WaveTextureTest, MatchesThePlainFourStoreLayout) {
  for (const std::uint8_t c : {std::uint8_t{62}, std::uint8_t{63}, std::uint8_t{0}, std::uint8_t{127}}) {
    Segment texture;
    FillWithPattern(texture);
    const std::vector<std::uint8_t> expected = ReferenceTexture(texture, c);
    BuildWaveTexture(texture, c);
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      ASSERT_EQ(texture[static_cast<std::uint16_t>(i)], expected[i]) << "c " << int{c} << " position " << i;
    }
    for (std::uint32_t i = 65'281; i < platform::kSegmentBytes; ++i) {
      ASSERT_EQ(texture[static_cast<std::uint16_t>(i)], static_cast<std::uint8_t>(i * 31 + 7)) << i;
    }
  }
}

// Position 255 is written twice: as row 0's second store for x = 0, then as
// row 1's first store for x = 0. Row 1's value stays.
TEST_F(WaveTextureTest, LaterOfTwoCoincidingWritesStays) {
  Segment texture;
  BuildWaveTexture(texture, 62);
  ASSERT_NE(WaveValue(0, 0, 62), WaveValue(0, 1, 62));
  EXPECT_EQ(texture[255], WaveValue(0, 1, 62));
  EXPECT_EQ(texture[0], WaveValue(0, 0, 62));
  EXPECT_EQ(texture[256], WaveValue(1, 1, 62));
  // Lower half: (255 - 1) x 255 + 255 (y = 1, fourth store) is 65,025 =
  // (255 - 0) x 255 (y = 0, third store); row 1 comes later.
  EXPECT_EQ(texture[65'025], WaveValue(0, 1, 62));
  EXPECT_EQ(texture[65'280], WaveValue(0, 0, 62));
}

// Every position from 0 to 65,280 is written, whatever the buffer held.
TEST_F(WaveTextureTest, CoversPositionsUpTo65280) {
  Segment zeros;
  Segment ones;
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) ones[static_cast<std::uint16_t>(i)] = 0xFF;
  BuildWaveTexture(zeros, 63);
  BuildWaveTexture(ones, 63);
  for (std::uint32_t i = 0; i <= 65'280; ++i) {
    ASSERT_EQ(zeros[static_cast<std::uint16_t>(i)], ones[static_cast<std::uint16_t>(i)]) << i;
  }
  for (std::uint32_t i = 65'281; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ(zeros[static_cast<std::uint16_t>(i)], 0) << i;
    ASSERT_EQ(ones[static_cast<std::uint16_t>(i)], 0xFF) << i;
  }
}

}  // namespace
}  // namespace prism::scenes
