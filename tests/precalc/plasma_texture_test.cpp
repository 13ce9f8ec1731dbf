/*
 * Builds the plasma texture in each number type, reads it back from the table store and checks
 * exact texels, the stored size and the mirror symmetry. Both types are held to the same figures,
 * so a rounding difference between them that reached one of the checked texels would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "precalc/plasma_texture.h"
#include "precalc/random.h"
#include "precalc/table_directory.h"
#include "precalc_fixture.h"

namespace prism::precalc {
namespace {

class PlasmaTextureTest : public testing::PrecalcTest, public ::testing::WithParamInterface<NumberType> {
 protected:
  // Rows are 256 texels wide, so (127, 127) is byte 32639. The last two texels of row 255 lie past
  // the end of the vector and must not be asked for.
  std::uint8_t Texel(const std::vector<std::uint8_t>& texture, int u, int v) const {
    return texture[static_cast<std::size_t>(v * 256 + u)];
  }
};

TEST_P(PlasmaTextureTest, FirstTexelsOfTheFirstRows) {
  BuildPlasmaTexture(GetParam());
  const std::vector<std::uint8_t> texture = ReadTable(kPlasmaTexture);
  const std::array<std::uint8_t, 16> row0 = {100, 107, 101, 117, 133, 136, 127, 116,
                                             132, 137, 133, 117, 115, 101, 86,  85};
  const std::array<std::uint8_t, 16> row1 = {70, 76, 92, 85, 88, 101, 97, 113, 120, 123, 119, 100, 92, 88, 65, 57};
  for (int u = 0; u < 16; ++u) {
    EXPECT_EQ(Texel(texture, u, 0), row0[static_cast<std::size_t>(u)]) << u;
    EXPECT_EQ(Texel(texture, u, 1), row1[static_cast<std::size_t>(u)]) << u;
  }
  // The two centre texels mirror each other in both axes, since 255 - 127 = 128, and so share one
  // value.
  EXPECT_EQ(Texel(texture, 127, 127), 138);
  EXPECT_EQ(Texel(texture, 128, 128), 138);
}

TEST_P(PlasmaTextureTest, MirroredAndNeverZero) {
  BuildPlasmaTexture(GetParam());
  const std::vector<std::uint8_t> texture = ReadTable(kPlasmaTexture);
  // Stops the test on a wrong size, because the loops below index the vector unchecked.
  ASSERT_EQ(texture.size(), 65'534u);
  EXPECT_EQ(std::count(texture.begin(), texture.end(), 0), 0);
  // The two last texels of the last row are not kept.
  auto kept = [](int u, int v) { return v != 255 || u < 254; };
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) {
      if (!kept(u, v)) continue;
      // A stored texel can have a partner that is not: (0, 255) is kept, but its mirror (255, 255)
      // is not.
      if (kept(255 - u, v)) {
        ASSERT_EQ(Texel(texture, u, v), Texel(texture, 255 - u, v)) << u << ", " << v;
      }
      if (kept(u, 255 - v)) {
        ASSERT_EQ(Texel(texture, u, v), Texel(texture, u, 255 - v)) << u << ", " << v;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothNumberTypes, PlasmaTextureTest, ::testing::Values(NumberType::kDouble, NumberType::kReal6),
                         [](const auto& info) { return info.param == NumberType::kReal6 ? "Real6" : "Double"; });

}  // namespace
}  // namespace prism::precalc
