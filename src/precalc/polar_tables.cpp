#include "precalc/polar_tables.h"

#include <cstdint>
#include <cstdlib>

#include "platform/segment.h"
#include "precalc/generator_rules.h"
#include "precalc/table_directory.h"

namespace prism::precalc {

namespace {

// Scales of the depth tables: the depth is scale / distance from the centre.
constexpr std::int32_t kTunnelDepthScale = 3256;
constexpr std::int32_t kNearTunnelDepthScale = 1500;
constexpr std::int32_t kPetalDepthScale = 2256;
// The angle's half turn; the centre column alone uses 256.
constexpr std::int32_t kAngleHalfTurn = 255;
constexpr std::int32_t kCentreAngleHalfTurn = 256;
constexpr std::int32_t kRadiusDivisor = 7;

// Every point of a ScreenTable, x outer and y inner.
template <typename Visit>
void ForEachScreenPoint(Visit visit) {
  for (std::int16_t x = kScreenLeft; x <= kScreenRight; ++x) {
    for (std::int16_t y = kScreenTop; y <= kScreenBottom; ++y) visit(x, y, ScreenTableOffset(x, y));
  }
}

// theta = atan(y / x), not a two-argument arctangent: (x, y) and (-x, -y)
// share an angle, so the texture goes round the tunnel twice. The centre
// column takes atan(y), as if x were 1.
template <typename Real>
Real ScreenAngle(std::int16_t x, std::int16_t y) {
  using M = RealMath<Real>;
  if (x == 0) return M::ArcTan(M::FromInt(y));
  return M::ArcTan(M::FromInt(y) / M::FromInt(x));
}

// Round(scale x cos(theta) / |x|) in that order, or Round(scale x cos(theta))
// in the centre column. This is scale / distance, with exact ties such as
// 3256 / 16 = 203.5 that go up.
template <typename Real>
std::int32_t Depth(std::int32_t scale, std::int16_t x, Real theta) {
  using M = RealMath<Real>;
  const Real scaled = M::FromInt(scale) * M::Cos(theta);
  if (x == 0) return M::Round(scaled);
  return M::Round(scaled / M::FromInt(std::abs(x)));
}

template <typename Real>
void TunnelTables() {
  using M = RealMath<Real>;
  platform::ChunkyBuffer angle;
  platform::ChunkyBuffer depth;
  const Real pi = M::Pi();
  ForEachScreenPoint([&](std::int16_t x, std::int16_t y, std::uint16_t offset) {
    const Real theta = ScreenAngle<Real>(x, y);
    const std::int32_t half_turn = x == 0 ? kCentreAngleHalfTurn : kAngleHalfTurn;
    angle[offset] = LowByte(M::Round(theta * M::FromInt(half_turn) / pi));
    depth[offset] = LowByte(Depth(kTunnelDepthScale, x, theta));
  });
  StoreTable(angle, kAngleTable);
  StoreTable(depth, kTunnelDepthTable);
  WriteProgressMark();
}

template <typename Real>
void NearTunnelTable() {
  platform::ChunkyBuffer depth;
  ForEachScreenPoint([&](std::int16_t x, std::int16_t y, std::uint16_t offset) {
    depth[offset] = LowByte(Depth(kNearTunnelDepthScale, x, ScreenAngle<Real>(x, y)));
  });
  StoreTable(depth, kNearTunnelDepthTable);
  WriteProgressMark();
}

template <typename Real>
void RadiusTable() {
  using M = RealMath<Real>;
  platform::ChunkyBuffer radius;
  ForEachScreenPoint([&](std::int16_t x, std::int16_t y, std::uint16_t offset) {
    const std::int32_t xr = x == 0 ? 1 : x;
    const Real squared = M::FromInt(xr * xr + std::int32_t{y} * y);
    // At most 71: the byte needs no wrap.
    radius[offset] = LowByte(M::Round(M::Sqrt(squared / M::FromInt(kRadiusDivisor))));
  });
  StoreTable(radius, kRadiusTable);
  WriteProgressMark();
}

template <typename Real>
void PetalTable() {
  using M = RealMath<Real>;
  platform::ChunkyBuffer petal;
  ForEachScreenPoint([&](std::int16_t x, std::int16_t y, std::uint16_t offset) {
    // Both axes are moved off 0, so no division is by 0 and the centre row
    // does not stand out at full depth.
    const std::int32_t xr = x == 0 ? 1 : x;
    const std::int32_t yr = y == 0 ? 1 : y;
    const Real c = M::Cos(M::ArcTan(M::FromInt(yr) / M::FromInt(xr)));
    const Real c5 = c * c * c * c * c;
    // 2256 x x'^4 / (x'^2 + y'^2)^2.5: up to 646 next to the centre, wrapped.
    petal[offset] = LowByte(M::Round(M::FromInt(kPetalDepthScale) * c5 / M::FromInt(std::abs(xr))));
  });
  StoreTable(petal, kPetalDepthTable);
  WriteProgressMark();
}

}  // namespace

void BuildTunnelTables(NumberType number_type) {
  number_type == NumberType::kReal6 ? TunnelTables<Real6>() : TunnelTables<double>();
}

void BuildNearTunnelTable(NumberType number_type) {
  number_type == NumberType::kReal6 ? NearTunnelTable<Real6>() : NearTunnelTable<double>();
}

void BuildRadiusTable(NumberType number_type) {
  number_type == NumberType::kReal6 ? RadiusTable<Real6>() : RadiusTable<double>();
}

void BuildPetalTable(NumberType number_type) {
  number_type == NumberType::kReal6 ? PetalTable<Real6>() : PetalTable<double>();
}

}  // namespace prism::precalc
