#pragma once
// The per-pixel lookup tables of the tunnel and disc scenes: for every point
// of a 320 x 200 screen, its angle about the centre and a depth or radius,
// one byte each.

#include "precalc/number_type.h"

namespace prism::precalc {

// AngleTable at 100,000 and TunnelDepthTable at 200,000.
void BuildTunnelTables(NumberType number_type = NumberType::kDouble);
// NearTunnelDepthTable at 400,000.
void BuildNearTunnelTable(NumberType number_type = NumberType::kDouble);
// RadiusTable at 700,000.
void BuildRadiusTable(NumberType number_type = NumberType::kDouble);
// PetalDepthTable at 800,000.
void BuildPetalTable(NumberType number_type = NumberType::kDouble);

}  // namespace prism::precalc
