#include "geometry/vertex_transform.h"

#include <algorithm>
#include <type_traits>

#include "geometry/object3d.h"
#include "geometry/rotation.h"
#include "geometry/trig_tables.h"

namespace prism::geometry {

namespace object_transform {
std::int16_t TrigScale = 1'000;
}  // namespace object_transform

namespace {
// Not ProjectPoint's -256: the objects come out a little larger.
constexpr std::int32_t kObjectProjectionDivisor = -255;

// The scale the stored tables were made with.
constexpr std::int16_t kTablesTrigScale = 1'000;
}  // namespace

void TransformVertices(std::span<const std::uint8_t> source, std::span<ScreenVertex> destination, std::int16_t cx,
                       std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t scale,
                       std::uint16_t count) {
  a = TableAngle(a, kStoredTrigEntries);
  b = TableAngle(b, kStoredTrigEntries);
  c = TableAngle(c, kStoredTrigEntries);
  const RotationTrig trig{StoredSinTable[a], StoredCosTable[a], StoredSinTable[b],
                          StoredCosTable[b], StoredSinTable[c], StoredCosTable[c]};
  const std::size_t n = std::min<std::size_t>({count, source.size() / kBytesPerVertexRecord, destination.size()});
  const auto transform = [&](auto trig_scale) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::int16_t x = ReadInt16(source, 3 * i);
      const std::int16_t y = ReadInt16(source, 3 * i + 1);
      const std::int16_t z = ReadInt16(source, 3 * i + 2);
      const RotatedPoint p = RotatePoint(x, y, z, trig, trig_scale);
      destination[i] = {ProjectCoordinate(cx, p.x3, scale, kObjectProjectionDivisor),
                        ProjectCoordinate(cy, p.y2, scale, kObjectProjectionDivisor), p.z3};
    }
  };
  // Twelve divisions a vertex: by the usual scale as a constant, which the
  // compiler turns into multiplications with the same truncated quotients.
  if (object_transform::TrigScale == kTablesTrigScale) {
    transform(std::integral_constant<std::int16_t, kTablesTrigScale>{});
  } else {
    transform(object_transform::TrigScale);
  }
}

}  // namespace prism::geometry
