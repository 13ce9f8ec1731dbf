#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/segment.h"
#include "runtime/builtin_data.h"
#include "scenes/glow_sprite.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

class GlowSpriteTest : public prism::testing::MachineTest {};

// A sprite whose every level is `level`.
std::vector<std::uint8_t> FlatSprite(std::uint8_t level) { return std::vector<std::uint8_t>(kGlowSide * kGlowSide, level); }

// The offsets a sprite at (x, y) reaches: 16-bit addresses, columns whose
// unsigned x + j is 320 or more left out.
std::set<std::uint16_t> Reached(int x, int y, std::uint16_t base = 0) {
  std::set<std::uint16_t> offsets;
  for (int i = 0; i < kGlowSide; ++i) {
    for (int j = 0; j < kGlowSide; ++j) {
      if (static_cast<std::uint16_t>(x + j) >= 320) continue;
      offsets.insert(static_cast<std::uint16_t>(base + (y + i) * 320 + x + j));
    }
  }
  return offsets;
}

// Clipping in x, and the missing clipping in y: a sprite past the bottom of
// the image wraps inside the block, as the 16-bit address does.
TEST_F(GlowSpriteTest, ClipsColumnsOutsideTheScreenAndWrapsAddressesInTheBlock) {
  struct Case {
    std::int16_t x, y;
    std::uint16_t base;
    std::size_t columns;  // columns written per row
  };
  const Case cases[] = {
      {0, 0, 0, 28},     {146, 86, 0, 28},   {-5, 10, 0, 23}, {-27, 10, 0, 1}, {-28, 10, 0, 0},
      {300, 50, 0, 20},  {319, 50, 0, 1},    {320, 50, 0, 0}, {292, 172, 0, 28},
      {10, 200, 0, 28},  {100, 20, 320, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.y << " from " << c.base);
    platform::ChunkyBuffer buffer;
    AddGlowSprite(c.x, c.y, 1, display::FarAddress(buffer, c.base), FlatSprite(3));
    const std::set<std::uint16_t> reached = Reached(c.x, c.y, c.base);
    EXPECT_EQ(reached.size(), c.columns * kGlowSide);
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      const auto offset = static_cast<std::uint16_t>(i);
      ASSERT_EQ(buffer[offset], reached.count(offset) != 0 ? 3 : 0) << "offset " << i;
    }
  }
}

// Each byte gains the low 8 bits of level x intensity, wrapping at 256.
TEST_F(GlowSpriteTest, AddsTheLowByteOfTheProductWrappingAt256) {
  struct Case {
    std::uint8_t before, level;
    std::uint16_t intensity;
    std::uint8_t after;
  };
  const Case cases[] = {
      {0, 15, 12, 180},   {100, 15, 12, 24},  {250, 15, 1, 9},  {7, 15, 0, 7},   {7, 0, 12, 7},
      {0, 15, 20, 44},    {1, 1, 256, 1},     {0, 3, 0x155, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.before} << " + " << int{c.level} << " x " << c.intensity);
    platform::ChunkyBuffer buffer;
    for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) buffer[i] = c.before;
    AddGlowSprite(40, 40, c.intensity, buffer, FlatSprite(c.level));
    EXPECT_EQ(buffer[40 * 320 + 40], c.after);
    EXPECT_EQ(buffer[67 * 320 + 67], c.after);
    EXPECT_EQ(buffer[39 * 320 + 40], c.before);
    EXPECT_EQ(buffer[40 * 320 + 68], c.before);
  }
}

// The built-in sprite lands row for row, and two glows add up.
TEST_F(GlowSpriteTest, PlacesTheBuiltInSpriteRowByRow) {
  const auto sprite = runtime::GlowSprite();
  ASSERT_EQ(sprite.size(), std::size_t{kGlowSide} * kGlowSide);
  platform::ChunkyBuffer buffer;
  AddGlowSprite(100, 60, 2, buffer, sprite);
  AddGlowSprite(100, 60, 3, buffer, sprite);
  for (int i = 0; i < kGlowSide; ++i) {
    for (int j = 0; j < kGlowSide; ++j) {
      ASSERT_EQ(buffer[static_cast<std::uint16_t>((60 + i) * 320 + 100 + j)], sprite[i * kGlowSide + j] * 5)
          << i << ", " << j;
    }
  }
}

}  // namespace
}  // namespace prism::scenes
