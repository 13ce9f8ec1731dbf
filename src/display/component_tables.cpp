/*
 * Splits an interleaved palette into one 256-byte table per component; the tables are copies, so a
 * later palette change needs a rebuild.
 */
#include "display/component_tables.h"

#include "display/palette.h"

namespace prism::display {

ComponentTables PrimaryTables{};
ComponentTables SecondaryTables{};

namespace {

void BuildTables(const Palette& palette, ComponentTables& tables) {
  for (std::size_t colour = 0; colour < 256; ++colour) {
    for (std::size_t component = 0; component < 3; ++component) {
      // Colour 5's green level, for example, comes from palette byte 16.
      tables[component][colour] = palette[3 * colour + component];
    }
  }
}

}  // namespace

void BuildComponentTables() { BuildTables(WorkPalette, PrimaryTables); }
void BuildSecondaryTables() { BuildTables(SecondPalette, SecondaryTables); }

}  // namespace prism::display
