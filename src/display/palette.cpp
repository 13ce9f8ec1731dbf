/*
 * Fills three colour ramps in one pass over the levels, then streams the palette to the DAC.
 */
#include "display/palette.h"

#include "platform/port_bus.h"
#include "platform/vga_ports.h"

namespace prism::display {

Palette WorkPalette{};
Palette SecondPalette{};

void LoadRampPalette() {
  for (int level = 0; level < kRampLevels; ++level) {
    const auto value = static_cast<std::uint8_t>(level);
    // Level 5, for example, lands in entries 5, 69 and 133: red at byte 15, green at 208, blue at
    // 401.
    const std::size_t red = 3 * static_cast<std::size_t>(kRedRampBase + level);
    const std::size_t green = 3 * static_cast<std::size_t>(kGreenRampBase + level);
    const std::size_t blue = 3 * static_cast<std::size_t>(kBlueRampBase + level);
    WorkPalette[red] = value;
    WorkPalette[red + 1] = 0;
    WorkPalette[red + 2] = 0;
    WorkPalette[green] = 0;
    WorkPalette[green + 1] = value;
    WorkPalette[green + 2] = 0;
    WorkPalette[blue] = 0;
    WorkPalette[blue + 1] = 0;
    WorkPalette[blue + 2] = value;
  }
  // No wait for the retrace: the DAC takes the whole palette at once.
  platform::Out8(platform::kDacWriteIndex, 0);
  // The DAC advances its index after every third byte, so one index write serves all 768.
  for (const std::uint8_t component : WorkPalette) platform::Out8(platform::kDacData, component);
}

}  // namespace prism::display
