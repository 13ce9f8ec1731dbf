/*
 * Checks how palettes become per-component lookup tables and how the ramp palette takes over the
 * DAC. WorkPalette feeds the primary tables and SecondPalette the secondary ones, each palette
 * storing red, green and blue side by side per colour. These are shared globals, so every test
 * fills them before building tables. Loading the ramps overwrites most of WorkPalette, which is
 * why a scene's tables have to be built first.
 */
#include <gtest/gtest.h>

#include "display/component_tables.h"
#include "display/palette.h"
#include "display_test_support.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using prism::testing::MachineTest;

struct TableEntryCase {
  std::uint8_t colour;
  std::uint8_t red, green, blue;
};

class ComponentTablesTest : public MachineTest, public ::testing::WithParamInterface<TableEntryCase> {};

// Each set of tables holds the components of its own palette, entry by entry.
TEST_P(ComponentTablesTest, EachTableHoldsItsComponent) {
  const TableEntryCase c = GetParam();
  WorkPalette.fill(0);
  SecondPalette.fill(0);
  // The index is computed as int, so colour 255 reaches bytes 765 to 767, the palette's last
  // three, without wrapping at 8 bits.
  WorkPalette[3 * c.colour] = c.red;
  WorkPalette[3 * c.colour + 1] = c.green;
  WorkPalette[3 * c.colour + 2] = c.blue;
  // The second palette carries the components rotated, to tell the sets apart.
  SecondPalette[3 * c.colour] = c.green;
  // With colour 7 as (63, 0, 0), the rotation puts the 63 at byte 23, so it must turn up in the
  // secondary blue table but in the primary red one.
  SecondPalette[3 * c.colour + 1] = c.blue;
  SecondPalette[3 * c.colour + 2] = c.red;
  BuildComponentTables();
  BuildSecondaryTables();
  EXPECT_EQ(PrimaryTables[kRedComponent][c.colour], c.red);
  EXPECT_EQ(PrimaryTables[kGreenComponent][c.colour], c.green);
  EXPECT_EQ(PrimaryTables[kBlueComponent][c.colour], c.blue);
  EXPECT_EQ(SecondaryTables[kRedComponent][c.colour], c.green);
  EXPECT_EQ(SecondaryTables[kGreenComponent][c.colour], c.blue);
  EXPECT_EQ(SecondaryTables[kBlueComponent][c.colour], c.red);
}

// Test names come from the colour alone, so each colour may appear in just one case.
INSTANTIATE_TEST_SUITE_P(Entries, ComponentTablesTest,
                         ::testing::Values(TableEntryCase{0, 1, 2, 3}, TableEntryCase{7, 63, 0, 0},
                                           TableEntryCase{128, 0, 63, 0}, TableEntryCase{255, 59, 59, 63}),
                         [](const auto& info) { return prism::testing::CaseName("Colour", info.param.colour); });

TEST_F(MachineTest, TablesMatchEveryEntryOfTheirPalette) {
  // Different seeds give the palettes different contents, so tables built from the wrong one would
  // not match.
  WorkPalette = testing::PatternPalette(1);
  SecondPalette = testing::PatternPalette(2);
  BuildComponentTables();
  BuildSecondaryTables();
  for (std::size_t colour = 0; colour < 256; ++colour) {
    for (std::size_t component = 0; component < 3; ++component) {
      ASSERT_EQ(PrimaryTables[component][colour], WorkPalette[3 * colour + component]) << colour;
      ASSERT_EQ(SecondaryTables[component][colour], SecondPalette[3 * colour + component]) << colour;
    }
  }
}

// The ramps replace entries 0 to 191 of WorkPalette, entries 192 to 255 stay,
// and the DAC receives all of it; tables built before keep the palette.
TEST_F(MachineTest, LoadRampPaletteStagesTheRampsInWorkPalette) {
  testing::SetUpShowMode();
  const Palette scene = testing::PatternPalette(3);
  WorkPalette = scene;
  // Must come before LoadRampPalette: afterwards WorkPalette no longer holds the scene's first 192
  // entries.
  BuildComponentTables();
  LoadRampPalette();
  for (int level = 0; level < kRampLevels; ++level) {
    const auto l = static_cast<std::uint8_t>(level);
    const std::array<std::array<std::uint8_t, 3>, 3> ramps = {{{l, 0, 0}, {0, l, 0}, {0, 0, l}}};
    for (std::size_t ramp = 0; ramp < 3; ++ramp) {
      // Ramps lie one after another, 64 levels each: green level 5 is entry 69, bytes 207 to 209,
      // holding 0, 5, 0.
      const std::size_t entry = ramp * kRampLevels + static_cast<std::size_t>(level);
      for (std::size_t c = 0; c < 3; ++c) ASSERT_EQ(WorkPalette[3 * entry + c], ramps[ramp][c]) << entry;
    }
  }
  for (std::size_t i = kRampPaletteBytes; i < WorkPalette.size(); ++i) ASSERT_EQ(WorkPalette[i], scene[i]) << i;
  const auto& dac = platform::TheMachine().Video().Dac();
  for (std::size_t i = 0; i < dac.size(); ++i) ASSERT_EQ(dac[i], WorkPalette[i]) << i;
  // Tables that followed WorkPalette would now give red level 1 for colour 1, from the ramp,
  // instead of the scene's own value.
  for (std::size_t colour = 0; colour < 256; ++colour) {
    ASSERT_EQ(PrimaryTables[kRedComponent][colour], scene[3 * colour]) << colour;
  }
}

}  // namespace
}  // namespace prism::display
