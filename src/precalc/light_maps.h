#pragma once
// The two light maps: a bright plateau that falls off with the distance r
// from the centre through repeated products with 255 - r, in 16-bit integer
// arithmetic after one rounded square root.

#include "precalc/number_type.h"

namespace prism::precalc {

// SpotLightTable, 256 x 256, at offset 0.
void BuildSpotLight(NumberType number_type = NumberType::kDouble);
// BumpLightTable, 128 x 128, at offset 600,000.
void BuildBumpLight(NumberType number_type = NumberType::kDouble);

}  // namespace prism::precalc
