#include "scene_palettes.h"

#include <cmath>

#include "exact_math.h"
#include "vec3.h"

namespace prism::artgen {

PaletteBytes OpeningPalette() {
  // Black through indigo, royal blue and azure to a pale ice at the ball
  // texture's top level 36, so that the ball seen from near shows a lively
  // ramp of blues rather than one dim blue; then on to white at the light
  // spot's brightest value. The glows add on top of that, so the ramp stays
  // white above it.
  PaletteBytes palette = RampPalette({
      {0, {0, 0, 0}},
      {6, {2, 0, 12}},
      {14, {3, 4, 30}},
      {22, {3, 16, 46}},
      {30, {8, 36, 60}},
      {36, {28, 52, 63}},
      {50, {42, 58, 63}},
      {64, {54, 61, 63}},
      {73, {61, 62, 63}},
      {96, {63, 63, 63}},
  });
  SetEntry(palette, 255, {59, 59, 63});
  return palette;
}

PaletteBytes RipplePalette() {
  // Deep ultramarine in the hollows, a dark lagoon plain at 129, white foam
  // on the crests. The scene's trails differ from the plain by a few
  // entries only, mostly upwards, so the ramp climbs as steeply as it may
  // (four levels an entry in every component) from just below 129 to
  // about 137: that is where the relief is read.
  return RampPalette({
      {0, {0, 0, 3}},
      {80, {0, 1, 6}},
      {110, {1, 3, 9}},
      {118, {1, 3, 9}},
      {120, {2, 4, 9}},
      {122, {3, 5, 11}},
      {124, {3, 6, 16}},
      {126, {4, 10, 24}},
      {128, {8, 18, 32}},
      {130, {16, 26, 40}},
      {132, {24, 34, 48}},
      {134, {32, 42, 56}},
      {136, {40, 50, 62}},
      {138, {48, 58, 62}},
      {140, {54, 60, 62}},
      {150, {60, 62, 62}},
      {190, {62, 63, 63}},
      {255, {63, 63, 63}},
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
  // Embers to white heat, rising fast through crimson and red: the plasma
  // lies mostly in its lower half, and the glowing balls push the texture's
  // first row, which is dark over a third of its angles, towards rows of
  // middling values, which this ramp shows as flame. The white-hot end is
  // the last scene's banner.
  PaletteBytes palette = RampPalette({
      {0, {0, 0, 0}},
      {1, {1, 0, 2}},
      {10, {10, 0, 8}},
      {26, {32, 3, 8}},
      {50, {52, 16, 8}},
      {90, {62, 36, 10}},
      {150, {63, 53, 22}},
      {210, {63, 60, 42}},
      {255, {63, 63, 56}},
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
