#include "precalc/plasma_texture.h"

#include <cstdint>
#include <cstdlib>

#include "display/pixel_access.h"
#include "platform/segment.h"
#include "precalc/generator_rules.h"
#include "precalc/random.h"
#include "precalc/table_directory.h"

namespace prism::precalc {

namespace {

constexpr std::int16_t kGridRight = 320;
constexpr std::int16_t kGridBottom = 200;
constexpr std::uint8_t kSeedLevel = 100;
constexpr std::uint16_t kTextureSize = 256;
constexpr std::uint16_t kQuadrantSize = 128;

// The recursion over the grid. The grid has 320 cells to a row, so the point
// (320, y) is the cell of (0, y + 1): the right edge shares its cells with
// the left edge one row down, which is part of the pattern.
template <typename Real>
class Plasma {
 public:
  explicit Plasma(platform::Segment& grid) : grid_(grid) {}

  void SubdivideRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (x2 - x1 < 2 && y2 - y1 < 2) return;
    const auto xm = static_cast<std::int16_t>((x1 + x2) / 2);
    const auto ym = static_cast<std::int16_t>((y1 + y2) / 2);
    // Top, right, bottom, left: each may draw a random number, so this order
    // fixes every texel and every later value of the generator.
    DisplaceMidpoint(x1, y1, xm, y1, x2, y1);
    DisplaceMidpoint(x2, y1, x2, ym, x2, y2);
    DisplaceMidpoint(x1, y2, xm, y2, x2, y2);
    DisplaceMidpoint(x1, y1, x1, ym, x1, y2);
    if (Cell(xm, ym) == 0) {
      const int sum = Cell(x1, y2) + Cell(x2, y2) + Cell(x2, y1) + Cell(x1, y1);
      SetCell(xm, ym, static_cast<std::uint8_t>(sum / 4));
    }
    SubdivideRect(x1, y1, xm, ym);
    SubdivideRect(xm, y1, x2, ym);
    SubdivideRect(x1, ym, xm, y2);
    SubdivideRect(xm, ym, x2, y2);
  }

  std::uint8_t Cell(std::int16_t x, std::int16_t y) const {
    return display::GetPixel(grid_, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
  }
  void SetCell(std::int16_t x, std::int16_t y, std::uint8_t v) {
    display::PutPixel(grid_, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), v);
  }

 private:
  using M = RealMath<Real>;

  // The average of the two ends plus a displacement spread evenly over +-5
  // times their distance; a cell already set keeps its value and draws
  // nothing.
  void DisplaceMidpoint(std::int16_t xa, std::int16_t ya, std::int16_t x, std::int16_t y, std::int16_t xb,
                        std::int16_t yb) {
    if (Cell(x, y) != 0) return;
    const std::int32_t d = std::abs(xa - xb) + std::abs(ya - yb);
    const Real r = M::FromReal6(RandomUnit());
    // Three products, each rounded in turn, in this order.
    const std::int32_t t = M::Trunc(((r * M::FromInt(10) - M::FromInt(5)) * M::FromInt(d)) * M::FromInt(100));
    // Signed division, truncating toward zero.
    std::int32_t v = (t + 50 * (std::int32_t{Cell(xb, yb)} + Cell(xa, ya))) / 100;
    if (v < 1) v = 1;
    if (v >= 255) v = 255;
    SetCell(x, y, static_cast<std::uint8_t>(v));
  }

  platform::Segment& grid_;
};

template <typename Real>
void PlasmaTexture() {
  platform::Segment grid;
  platform::Segment texture;
  // The grid's buffer starts at offset 0 of its block.
  display::PixelBase = 0;
  Plasma<Real> plasma(grid);
  // Three of the seeds lie one step inside the corners of the rectangle the
  // recursion works on; the corners (320, 0), (320, 200), (0, 200) start at 0.
  plasma.SetCell(0, 0, kSeedLevel);
  plasma.SetCell(319, 0, kSeedLevel);
  plasma.SetCell(319, 199, kSeedLevel);
  plasma.SetCell(0, 199, kSeedLevel);
  plasma.SubdivideRect(0, 0, kGridRight, kGridBottom);

  for (std::uint16_t v = 0; v < kQuadrantSize; ++v) {
    for (std::uint16_t u = 0; u < kQuadrantSize; ++u) {
      const std::uint8_t cell = plasma.Cell(static_cast<std::int16_t>(u), static_cast<std::int16_t>(v));
      const auto mirror_u = static_cast<std::uint16_t>(kTextureSize - 1 - u);
      const auto mirror_v = static_cast<std::uint16_t>(kTextureSize - 1 - v);
      texture[static_cast<std::uint16_t>(v * kTextureSize + u)] = cell;
      texture[static_cast<std::uint16_t>(v * kTextureSize + mirror_u)] = cell;
      texture[static_cast<std::uint16_t>(mirror_v * kTextureSize + u)] = cell;
      // (255, 255) is offset 65,535: the whole segment, one byte more than
      // the table keeps.
      texture[static_cast<std::uint16_t>(mirror_v * kTextureSize + mirror_u)] = cell;
    }
  }
  StoreTable(texture, kPlasmaTexture);
  WriteProgressMark();
}

}  // namespace

void BuildPlasmaTexture(NumberType number_type) {
  number_type == NumberType::kReal6 ? PlasmaTexture<Real6>() : PlasmaTexture<double>();
}

}  // namespace prism::precalc
