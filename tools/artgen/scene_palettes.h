#pragma once
// The six scene palettes of the palette block. Each is a ramp over the
// values that its scene's buffers hold, because the scenes blur, average
// and emboss those values: neighbouring indices must be neighbouring colours.

#include "palette.h"

namespace prism::artgen {

// 0000h: the opening and the first scene, blue tones. The ball texture uses
// 0 to 36, the light spot 0 to 73; entry 255 colours the banners.
PaletteBytes OpeningPalette();
// 0300h: the ripple landscape; 129 is the flat ground.
PaletteBytes RipplePalette();
// 0600h: the interference relief; 0 black, 128 the flat mid tone.
PaletteBytes InterferencePalette();
// 0900h: the plasma (values 1 to 255), fire; 255 is the last scene's banner.
PaletteBytes PlasmaPalette();
// 0C00h: the wave texture, whose values wrap around: a closed colour cycle.
PaletteBytes WavePalette();
// 0F00h: the bump light (values 0 to 123), warm.
PaletteBytes BumpLightPalette();

}  // namespace prism::artgen
