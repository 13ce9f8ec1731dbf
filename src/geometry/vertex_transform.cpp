/*
 * Turns packed vertex records into screen positions with a depth. The six sines and cosines are
 * looked up once per call, then every vertex is rotated and projected with them. With the usual
 * trig scale and SSE2, vertices go through in groups of eight and the one-point code finishes the
 * rest; any other scale takes the one-point code throughout. Both routes must give the same
 * numbers, so a change to the rounding or order of one belongs in the other.
 */
#include "geometry/vertex_transform.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "geometry/object3d.h"
#include "geometry/rotation.h"
#include "geometry/rotation_lanes.h"
#include "geometry/trig_tables.h"

namespace prism::geometry {

namespace object_transform {
// Read on each call and used as a divisor, so it must not be zero.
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
  // The stored tables end at 359, so 360 reads entry 0 and 725 entry 5.
  a = TableAngle(a, kStoredTrigEntries);
  b = TableAngle(b, kStoredTrigEntries);
  c = TableAngle(c, kStoredTrigEntries);
  const RotationTrig trig{StoredSinTable[a], StoredCosTable[a], StoredSinTable[b],
                          StoredCosTable[b], StoredSinTable[c], StoredCosTable[c]};
  // The division drops an incomplete last record.
  const std::size_t n = std::min<std::size_t>({count, source.size() / kBytesPerVertexRecord, destination.size()});
  // An integral_constant carries the scale in its type, keeping the divisor a constant; a plain
  // int16_t is divided by at run time.
  const auto transform = [&](auto trig_scale, std::size_t from) {
    for (std::size_t i = from; i < n; ++i) {
      const std::int16_t x = ReadInt16(source, 3 * i);
      const std::int16_t y = ReadInt16(source, 3 * i + 1);
      const std::int16_t z = ReadInt16(source, 3 * i + 2);
      const RotatedPoint p = RotatePoint(x, y, z, trig, trig_scale);
      // With cx 160, scale 256 and x3 100: 25,600 / -255 truncates to -100, giving column 60.
      // Depth stays unprojected.
      destination[i] = {ProjectCoordinate(cx, p.x3, scale, kObjectProjectionDivisor),
                        ProjectCoordinate(cy, p.y2, scale, kObjectProjectionDivisor), p.z3};
    }
  };
  // Twelve divisions a vertex: by the usual scale as a constant, which the
  // compiler turns into multiplications with the same truncated quotients.
  if (object_transform::TrigScale == kTablesTrigScale) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight vertices at a time, the same quotients one to a lane.
    static_assert(kTablesTrigScale == lanes::kTrigScale);
    // Written as a sum because n - 8 would wrap for fewer than eight vertices. For n = 20, i stops
    // at 16.
    for (; i + 8 <= n; i += 8) {
      // The aligned load and store need 16-byte alignment.
      alignas(16) std::array<std::int16_t, 8> x, y, z;
      for (std::size_t k = 0; k < 8; ++k) {
        x[k] = ReadInt16(source, 3 * (i + k));
        y[k] = ReadInt16(source, 3 * (i + k) + 1);
        z[k] = ReadInt16(source, 3 * (i + k) + 2);
      }
      const auto load = [](const std::array<std::int16_t, 8>& a) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(a.data()));
      };
      const lanes::RotatedLanes p = lanes::RotatePoints(load(x), load(y), load(z), trig);
      alignas(16) std::array<std::int16_t, 8> sx, sy, depth;
      _mm_store_si128(reinterpret_cast<__m128i*>(sx.data()),
                      lanes::ProjectCoordinates(cx, p.x3, scale, kObjectProjectionDivisor));
      _mm_store_si128(reinterpret_cast<__m128i*>(sy.data()),
                      lanes::ProjectCoordinates(cy, p.y2, scale, kObjectProjectionDivisor));
      _mm_store_si128(reinterpret_cast<__m128i*>(depth.data()), p.z3);
      for (std::size_t k = 0; k < 8; ++k) destination[i + k] = {sx[k], sy[k], depth[k]};
    }
#endif
    // Takes up the vertices left over, or all of them without SSE2.
    transform(std::integral_constant<std::int16_t, kTablesTrigScale>{}, i);
  } else {
    // Starts at 0, as the lanes divide only by 1,000.
    transform(object_transform::TrigScale, 0);
  }
}

}  // namespace prism::geometry
