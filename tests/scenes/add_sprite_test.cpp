#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "runtime/builtin_data.h"
#include "scenes/add_sprite.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::Segment;
using prism::testing::MachineTest;

// A sprite whose every byte says where it came from: row r, column c holds
// 1 + (r x 28 + c) mod 200, never 0.
std::array<std::uint8_t, 784> NumberedSprite() {
  std::array<std::uint8_t, 784> sprite{};
  for (std::size_t i = 0; i < sprite.size(); ++i) sprite[i] = static_cast<std::uint8_t>(1 + i % 200);
  return sprite;
}

std::vector<std::uint8_t> Bytes(const Segment& block) {
  return std::vector<std::uint8_t>(block.data(), block.data() + platform::kSegmentBytes);
}

struct ClipCase {
  const char* name;
  std::int16_t x, y;
  int first_column, last_column;  // sprite columns that land
  int first_row, last_row;        // sprite rows that land
};

using AddSpriteEdgeTest = MachineTest;

class AddSpriteTest : public MachineTest, public ::testing::WithParamInterface<ClipCase> {};

// Exactly the sprite texels whose destination lies in columns 0 to 319 and
// rows 2 to 148 are added, each at its place; nothing else changes.
TEST_P(AddSpriteTest, AddsOnlyTheTexelsInsideTheWindow) {
  const ClipCase c = GetParam();
  const auto sprite = NumberedSprite();
  Segment glow;
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) glow[static_cast<std::uint16_t>(i)] = 3;
  std::vector<std::uint8_t> expected = Bytes(glow);
  for (int r = c.first_row; r <= c.last_row; ++r) {
    for (int col = c.first_column; col <= c.last_column; ++col) {
      const auto at = static_cast<std::size_t>((c.y + r) * 320 + c.x + col);
      expected[at] = static_cast<std::uint8_t>(expected[at] + sprite[static_cast<std::size_t>(r * 28 + col)]);
    }
  }
  AddSprite(c.x, c.y, sprite, glow);
  EXPECT_EQ(Bytes(glow), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Clipping, AddSpriteTest,
    ::testing::Values(ClipCase{"inside", 100, 50, 0, 27, 0, 27},
                      ClipCase{"left edge: columns 10 to 27", -10, 50, 10, 27, 0, 27},
                      ClipCase{"right edge: X up to 319", 300, 50, 0, 19, 0, 27},
                      ClipCase{"bottom: rows 0 to 8 reach Y 148", 100, 140, 0, 27, 0, 8},
                      ClipCase{"top: Y from 2", 100, -5, 0, 27, 7, 27},
                      ClipCase{"rows 0 and 1 of the buffer stay", 0, 0, 0, 27, 2, 27},
                      ClipCase{"corner", -27, 147, 27, 27, 0, 1}),
    prism::testing::ByCaseName());

// Wholly outside in either direction: nothing changes, even where the 16-bit
// offset would wrap back into the buffer.
TEST_F(AddSpriteEdgeTest, FarOutsideChangesNothing) {
  const auto sprite = NumberedSprite();
  Segment glow;
  const std::vector<std::uint8_t> before = Bytes(glow);
  const std::int16_t places[][2] = {{-28, 50}, {320, 50}, {100, -28}, {100, 149}, {-32'768, -32'768},
                                    {32'767, 32'767}, {10, 200}, {-200, 10}};
  for (const auto& place : places) AddSprite(place[0], place[1], sprite, glow);
  EXPECT_EQ(Bytes(glow), before);
}

// The glow wraps at 256: 250 plus a texel of 10 gives 4. The built-in sprite
// is added the same way.
TEST_F(AddSpriteEdgeTest, WrapsTheGlowByte) {
  std::array<std::uint8_t, 784> sprite{};
  sprite[0] = 10;
  sprite[29] = 6;
  Segment glow;
  glow[static_cast<std::uint16_t>(20 * 320 + 30)] = 250;
  glow[static_cast<std::uint16_t>(21 * 320 + 31)] = 250;
  AddSprite(30, 20, sprite, glow);
  EXPECT_EQ(glow[static_cast<std::uint16_t>(20 * 320 + 30)], 4);
  EXPECT_EQ(glow[static_cast<std::uint16_t>(21 * 320 + 31)], 0);

  const auto builtin = runtime::GlowSprite();
  ASSERT_EQ(builtin.size(), 784u);
  Segment twice;
  AddSprite(100, 60, builtin, twice);
  AddSprite(100, 60, builtin, twice);
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 28; ++c) {
      ASSERT_EQ(twice[static_cast<std::uint16_t>((60 + r) * 320 + 100 + c)],
                static_cast<std::uint8_t>(2 * builtin[static_cast<std::size_t>(r * 28 + c)]));
    }
  }
}

// A short sprite counts its missing bytes as 0 instead of reading past it.
TEST_F(AddSpriteEdgeTest, OfAShortSpriteStopsAtItsEnd) {
  const std::array<std::uint8_t, 30> sprite = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                               5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  Segment glow;
  AddSprite(0, 10, sprite, glow);
  int touched = 0;
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) touched += glow[static_cast<std::uint16_t>(i)] != 0;
  EXPECT_EQ(touched, 30);
  EXPECT_EQ(glow[static_cast<std::uint16_t>(11 * 320 + 1)], 5);
  EXPECT_EQ(glow[static_cast<std::uint16_t>(11 * 320 + 2)], 0);
}

}  // namespace
}  // namespace prism::scenes
