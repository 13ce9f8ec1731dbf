#include "scene_palettes.h"

#include <cmath>

#include "exact_math.h"
#include "vec3.h"

namespace prism::artgen {

PaletteBytes OpeningPalette() {
  // Black through a deep blue to white at the light spot's brightest value;
  // the glows add on top of that, so the ramp stays white above it.
  PaletteBytes palette = RampPalette({
      {0, {0, 0, 0}},
      {10, {0, 1, 12}},
      {22, {2, 8, 34}},
      {36, {14, 28, 56}},
      {50, {32, 44, 62}},
      {64, {52, 58, 63}},
      {73, {61, 62, 63}},
      {96, {63, 63, 63}},
  });
  SetEntry(palette, 255, {59, 59, 63});
  return palette;
}

PaletteBytes RipplePalette() {
  // Night water in the hollows, a dusky green plain at 129, pale crests.
  return RampPalette({
      {0, {0, 0, 2}},
      {60, {1, 5, 14}},
      {108, {4, 14, 19}},
      {129, {10, 22, 20}},
      {150, {20, 31, 23}},
      {185, {36, 42, 30}},
      {225, {52, 54, 44}},
      {255, {63, 63, 58}},
  });
}

PaletteBytes InterferencePalette() {
  // Black, violet at the flat mid tone, silver at the crests.
  return RampPalette({
      {0, {0, 0, 0}},
      {48, {6, 2, 12}},
      {128, {24, 16, 36}},
      {190, {42, 38, 52}},
      {254, {63, 62, 63}},
  });
}

PaletteBytes PlasmaPalette() {
  // Embers to white heat; the white-hot end is the last scene's banner.
  PaletteBytes palette = RampPalette({
      {0, {0, 0, 0}},
      {1, {2, 0, 1}},
      {50, {22, 1, 2}},
      {110, {50, 10, 2}},
      {170, {63, 34, 4}},
      {220, {63, 54, 22}},
      {255, {63, 63, 52}},
  });
  return palette;
}

PaletteBytes WavePalette() {
  // Each component is a raised cosine of the index, one period over the 256
  // entries, so entry 255 runs smoothly into entry 0. The components peak at
  // different places, which turns the cycle through blue, cyan-white and
  // gold; all three are near their lowest at 0, so entry 0 is almost black.
  PaletteBytes palette{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    const double t = i / 256.0;
    auto wave = [t](double peak, double sharpness) {
      const double s = 0.5 + 0.5 * exact::Cos(2.0 * kPi * (t - peak));
      return exact::Pow(s, sharpness);
    };
    SetEntry(palette, i, {63.0 * wave(0.58, 2.2), 60.0 * wave(0.47, 1.8), 63.0 * wave(0.36, 1.6)});
  }
  return palette;
}

PaletteBytes BumpLightPalette() {
  // Candle light: black, deep amber, pale gold at the light's centre.
  return RampPalette({
      {0, {0, 0, 0}},
      {30, {12, 4, 1}},
      {70, {38, 20, 6}},
      {100, {54, 40, 20}},
      {123, {63, 56, 40}},
  });
}

}  // namespace prism::artgen
