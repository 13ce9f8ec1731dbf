#include "precalc/table_generators.h"

#include "precalc/light_maps.h"
#include "precalc/plasma_texture.h"
#include "precalc/polar_tables.h"
#include "precalc/relief_map.h"

namespace prism::precalc {

void RunTableGenerators(NumberType number_type) {
  BuildPetalTable(number_type);
  BuildSpotLight(number_type);
  BuildBumpLight(number_type);
  BuildNearTunnelTable(number_type);
  BuildTunnelTables(number_type);
  BuildRadiusTable(number_type);
  // The plasma draws first from the random generator; the scenes continue
  // from where it leaves it.
  BuildPlasmaTexture(number_type);
  BuildReliefMap();
}

}  // namespace prism::precalc
