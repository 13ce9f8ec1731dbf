#include "geometry/project_point.h"

#include "geometry/rotation.h"
#include "geometry/trig_tables.h"

namespace prism::geometry {

namespace {
constexpr std::int32_t kProjectionDivisor = -256;

// The scale BuildTrigTables makes the tables with.
constexpr std::int16_t kTablesTrigScale = 1'000;
}  // namespace

ProjectedPoint ProjectPoint(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t cx, std::int16_t cy,
                            std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t scale) {
  a = TableAngle(a, kTrigTableEntries);
  b = TableAngle(b, kTrigTableEntries);
  c = TableAngle(c, kTrigTableEntries);
  const RotationTrig trig{SinTable[a], CosTable[a], SinTable[b], CosTable[b], SinTable[c], CosTable[c]};
  // The divisions by the usual scale are by a constant, which the compiler
  // turns into multiplications with the same truncated quotients.
  const RotatedPoint p = TrigScale == kTablesTrigScale ? RotatePoint(x, y, z, trig, kTablesTrigScale)
                                                       : RotatePoint(x, y, z, trig, TrigScale);
  return {ProjectCoordinate(cx, p.x3, scale, kProjectionDivisor),
          ProjectCoordinate(cy, p.y2, scale, kProjectionDivisor), p.z3};
}

}  // namespace prism::geometry
