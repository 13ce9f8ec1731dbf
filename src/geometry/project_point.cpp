/*
 * Rotates points by three angles and projects them to the screen, singly or as arrays. Both entry
 * points fetch their sines and cosines once through TrigOf, so the trig tables must be filled
 * beforehand. TrigScale then picks the path: at 1,000 the divisor is a compile-time constant, and
 * with SSE2 the array form works in lanes of eight.
 */
#include "geometry/project_point.h"

#include <algorithm>
#include <type_traits>

#include "geometry/rotation.h"
#include "geometry/rotation_lanes.h"
#include "geometry/trig_tables.h"

namespace prism::geometry {

namespace {
constexpr std::int32_t kProjectionDivisor = -256;

// The scale BuildTrigTables makes the tables with.
constexpr std::int16_t kTablesTrigScale = 1'000;
}  // namespace

namespace {

RotationTrig TrigOf(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  a = TableAngle(a, kTrigTableEntries);
  b = TableAngle(b, kTrigTableEntries);
  c = TableAngle(c, kTrigTableEntries);
  return {SinTable[a], CosTable[a], SinTable[b], CosTable[b], SinTable[c], CosTable[c]};
}

}  // namespace

ProjectedPoint ProjectPoint(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t cx, std::int16_t cy,
                            std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t scale) {
  const RotationTrig trig = TrigOf(a, b, c);
  // The divisions by the usual scale are by a constant, which the compiler
  // turns into multiplications with the same truncated quotients.
  const RotatedPoint p = TrigScale == kTablesTrigScale ? RotatePoint(x, y, z, trig, kTablesTrigScale)
                                                       : RotatePoint(x, y, z, trig, TrigScale);
  // Only x3 and y2 are projected; z3 is handed back as the rotation left it.
  return {ProjectCoordinate(cx, p.x3, scale, kProjectionDivisor),
          ProjectCoordinate(cy, p.y2, scale, kProjectionDivisor), p.z3};
}

void ProjectPoints(std::span<const std::int16_t> x, std::span<const std::int16_t> y, std::span<const std::int16_t> z,
                   std::int16_t cx, std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                   std::int16_t scale, std::span<std::int16_t> sx, std::span<std::int16_t> sy) {
  const RotationTrig trig = TrigOf(a, b, c);
  // The shortest of the five spans sets the count, so one empty span means no point is written.
  const std::size_t n = std::min({x.size(), y.size(), z.size(), sx.size(), sy.size()});
  // The auto parameter lets one body serve both cases: an integral_constant carries the divisor in
  // its type, a plain word carries it at run time.
  const auto project = [&](auto trig_scale, std::size_t from) {
    for (std::size_t i = from; i < n; ++i) {
      const RotatedPoint p = RotatePoint(x[i], y[i], z[i], trig, trig_scale);
      sx[i] = ProjectCoordinate(cx, p.x3, scale, kProjectionDivisor);
      sy[i] = ProjectCoordinate(cy, p.y2, scale, kProjectionDivisor);
    }
  };
  if (TrigScale == kTablesTrigScale) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight points at a time, the same quotients one to a lane.
    static_assert(kTablesTrigScale == lanes::kTrigScale);
    // An unaligned load, as a span of words need not start on a 16-byte boundary.
    const auto load = [](std::span<const std::int16_t> from, std::size_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.data() + at));
    };
    // For n = 19 this covers points 0 to 15 and stops with i = 16, as 24 would pass the end.
    for (; i + 8 <= n; i += 8) {
      const lanes::RotatedLanes p = lanes::RotatePoints(load(x, i), load(y, i), load(z, i), trig);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sx.data() + i),
                       lanes::ProjectCoordinates(cx, p.x3, scale, kProjectionDivisor));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sy.data() + i),
                       lanes::ProjectCoordinates(cy, p.y2, scale, kProjectionDivisor));
    }
#endif
    // Takes the points the lanes left, 16 to 18 of 19, or all of them without SSE2.
    project(std::integral_constant<std::int16_t, kTablesTrigScale>{}, i);
  } else {
    // The lanes are tied to a scale of 1,000, so here every point goes singly.
    project(TrigScale, 0);
  }
}

}  // namespace prism::geometry
