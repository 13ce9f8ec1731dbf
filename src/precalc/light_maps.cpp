#include "precalc/light_maps.h"

#include <cstdint>

#include "platform/segment.h"
#include "precalc/generator_rules.h"
#include "precalc/table_directory.h"

namespace prism::precalc {

namespace {

constexpr std::uint16_t kSpotSize = 256;
constexpr std::uint16_t kSpotCentre = 128;
constexpr std::uint16_t kSpotDivisor = 384;
constexpr std::uint16_t kBumpSize = 128;
constexpr std::uint16_t kBumpCentre = 64;
constexpr std::uint16_t kBumpDivisor = 256;
// What the bump map cuts off below, so that its bright disc has a sharp rim.
constexpr std::uint16_t kBumpCut = 128;

// Round(sqrt(d2)) for the squared distance from the centre.
template <typename Real>
std::uint16_t Distance(std::int32_t dx, std::int32_t dy) {
  using M = RealMath<Real>;
  return static_cast<std::uint16_t>(M::Round(M::Sqrt(M::FromInt(dx * dx + dy * dy))));
}

// Each product is an unsigned 16-bit product (at most 255 x 255 = 65,025)
// and each division truncates, one after the other as written: no single
// real power would give the same bytes.
std::uint16_t Step(std::uint16_t v, std::uint16_t b, std::uint16_t divisor) {
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(v * b) / divisor);
}

template <typename Real>
void SpotLight() {
  // 256 x 256 in a whole segment: the last entry is offset 65,535.
  platform::Segment spot;
  for (std::uint16_t y = 0; y < kSpotSize; ++y) {
    for (std::uint16_t x = 0; x < kSpotSize; ++x) {
      const std::uint16_t r = Distance<Real>(x - kSpotCentre, y - kSpotCentre);
      const auto a = static_cast<std::uint16_t>(255 - r / 4);
      const auto b = static_cast<std::uint16_t>(255 - r);
      std::uint16_t v = Step(a, b, kSpotDivisor);
      v = Step(v, b, kSpotDivisor);
      v = Step(v, b, kSpotDivisor);
      v = Step(v, b, 256);
      spot[static_cast<std::uint16_t>(y * kSpotSize + x)] = static_cast<std::uint8_t>(v);
    }
  }
  StoreTable(spot, kSpotLightTable);
  WriteProgressMark();
}

template <typename Real>
void BumpLight() {
  platform::Segment bump;
  for (std::uint16_t y = 0; y < kBumpSize; ++y) {
    for (std::uint16_t x = 0; x < kBumpSize; ++x) {
      const std::uint16_t r = Distance<Real>(x - kBumpCentre, y - kBumpCentre);
      const auto a = static_cast<std::uint16_t>(255 - r / 4);
      const auto b = static_cast<std::uint16_t>(255 - r);
      std::uint16_t v = Step(a, b, kBumpDivisor);
      for (int i = 0; i < 3; ++i) v = Step(v, b, kBumpDivisor);
      v = v > kBumpCut ? static_cast<std::uint16_t>(v - kBumpCut) : 0;
      bump[static_cast<std::uint16_t>(y * kBumpSize + x)] = static_cast<std::uint8_t>(v);
    }
  }
  StoreTable(bump, kBumpLightTable);
  WriteProgressMark();
}

}  // namespace

void BuildSpotLight(NumberType number_type) {
  number_type == NumberType::kReal6 ? SpotLight<Real6>() : SpotLight<double>();
}

void BuildBumpLight(NumberType number_type) {
  number_type == NumberType::kReal6 ? BumpLight<Real6>() : BumpLight<double>();
}

}  // namespace prism::precalc
