// TextureTriangle against the filler written out step by step, byte for byte
// over the whole segment: its spans of up to four pixels are drawn four at a
// time with the bytes past their ends put back, the longer ones eight at a
// time, so the faces here have rows of every width from one pixel to a few
// dozen, over an image that is not blank.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "geometry/texture_triangle.h"
#include "geometry/word_arithmetic.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

std::uint16_t PlainTexelOffset(std::int32_t u, std::int32_t v) {
  return static_cast<std::uint16_t>((v / 256) * 256 + u / 256);
}

// The filler's steps with full edge tables and a full row of offsets, one
// pixel at a time, as an independent account of what it draws. Its 32-bit
// sums wrap as the filler's do: far-off random faces reach past them.
void PlainTextureTriangle(TriangleCorner a, TriangleCorner b, TriangleCorner c, const platform::Segment& texture,
                          platform::ChunkyBuffer& destination) {
  const auto above = [](const TriangleCorner& p, const TriangleCorner& q) {
    return static_cast<std::uint16_t>(p.y) < static_cast<std::uint16_t>(q.y);
  };
  for (int pass = 0; pass < 2; ++pass) {
    if (above(c, b)) std::swap(c, b);
    if (above(b, a)) std::swap(b, a);
    if (above(c, a)) std::swap(c, a);
  }
  if (a.y == b.y && static_cast<std::uint16_t>(a.x) > static_cast<std::uint16_t>(b.x)) std::swap(a, b);
  const int height = static_cast<std::uint16_t>(c.y - a.y);
  const int middle = static_cast<std::uint16_t>(b.y - a.y);
  if (height > 200) return;

  struct Point {
    std::int32_t x, u, v;
  };
  const auto start = [](const TriangleCorner& p) { return Point{p.x * 256, p.u * 256, p.v * 256}; };
  const auto step = [](const TriangleCorner& p, const TriangleCorner& q, int rows) {
    return Point{(q.x - p.x) * 256 / rows, (q.u - p.u) * 256 / rows, (q.v - p.v) * 256 / rows};
  };
  std::array<Point, 201> long_edge{}, short_edge{};
  long_edge[0] = start(a);
  short_edge[0] = middle == 0 ? start(b) : start(a);
  for (int k = 1; k <= height; ++k) {
    const Point l = step(a, c, height);
    const Point s = k <= middle ? step(a, b, middle) : step(b, c, height - middle);
    long_edge[k] = {Add32(long_edge[k - 1].x, l.x), Add32(long_edge[k - 1].u, l.u), Add32(long_edge[k - 1].v, l.v)};
    short_edge[k] = {Add32(short_edge[k - 1].x, s.x), Add32(short_edge[k - 1].u, s.u),
                     Add32(short_edge[k - 1].v, s.v)};
  }
  const bool long_is_left =
      static_cast<std::uint32_t>(long_edge[middle].x) < static_cast<std::uint32_t>(short_edge[middle].x);
  const auto& left = long_is_left ? long_edge : short_edge;
  const auto& right = long_is_left ? short_edge : long_edge;

  const std::int32_t width = right[middle].x / 256 - left[middle].x / 256;
  const std::int32_t divisor = Add32(Sub32(right[middle].x, left[middle].x), 1);
  if (divisor <= 0 || width > 320) return;
  const std::int32_t du = Mul32(Sub32(right[middle].u, left[middle].u), 256) / divisor;
  const std::int32_t dv = Mul32(Sub32(right[middle].v, left[middle].v), 256) / divisor;
  std::array<std::uint16_t, 321> offset{};
  std::int32_t u = left[middle].u;
  std::int32_t v = left[middle].v;
  const std::uint16_t base = PlainTexelOffset(u, v);
  for (std::uint16_t& entry : offset) {
    entry = static_cast<std::uint16_t>(PlainTexelOffset(u, v) - base);
    u = Add32(u, du);
    v = Add32(v, dv);
  }

  for (int k = 0; k <= height; ++k) {
    const int row = static_cast<std::int16_t>(a.y + k);
    if (row < 0 || row > 199) continue;
    const std::uint16_t texel = PlainTexelOffset(left[k].u, left[k].v);
    const std::uint32_t first = static_cast<std::uint32_t>(left[k].x) >> 8;
    const std::uint32_t last = std::min<std::uint32_t>(static_cast<std::uint32_t>(right[k].x) >> 8, 319);
    for (std::uint32_t x = first; x <= last; ++x) {
      destination[static_cast<std::uint16_t>(row * 320 + x)] =
          texture[static_cast<std::uint16_t>(texel + offset[x - first])];
    }
  }
}

struct Face {
  TriangleCorner a, b, c;
};

struct SpanCase {
  const char* name;
  Face face;
};

std::string SpanCaseName(const ::testing::TestParamInfo<SpanCase>& info) {
  return prism::testing::CaseWords(info.param.name);
}

class TextureTriangleSpansTest : public prism::testing::MachineTest,
                                 public ::testing::WithParamInterface<SpanCase> {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    texture_.emplace();
    test::FillCellTexture(*texture_);
    // Every texel its own: a texel read one off shows.
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      (*texture_)[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i * 7 + (i >> 8) * 13);
    }
  }
  void TearDown() override {
    texture_.reset();
    MachineTest::TearDown();
  }

  // The face drawn both ways over the same image, which has every byte set,
  // so that a byte put back wrong beside a span shows too.
  void ExpectSameBytes(const Face& face) {
    std::optional<platform::ChunkyBuffer> drawn, expected;
    drawn.emplace();
    expected.emplace();
    for (std::uint32_t i = 0; i < platform::kChunkyBytes; ++i) {
      const auto background = static_cast<std::uint8_t>(0x80 | (i % 61));
      (*drawn)[static_cast<std::uint16_t>(i)] = background;
      (*expected)[static_cast<std::uint16_t>(i)] = background;
    }
    TextureTriangle(face.a, face.b, face.c, *texture_, *drawn);
    PlainTextureTriangle(face.a, face.b, face.c, *texture_, *expected);
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      const auto at = static_cast<std::uint16_t>(i);
      ASSERT_EQ((*drawn)[at], (*expected)[at]) << "pixel " << i % 320 << "," << i / 320;
    }
  }

  std::optional<platform::Segment> texture_;
};

TEST_P(TextureTriangleSpansTest, DrawsTheBytesOfThePlainFiller) { ExpectSameBytes(GetParam().face); }

INSTANTIATE_TEST_SUITE_P(
    Faces, TextureTriangleSpansTest,
    ::testing::Values(SpanCase{"one pixel", {{40, 30, 10, 10}, {40, 30, 20, 12}, {40, 30, 30, 14}}},
                      SpanCase{"one row of two", {{40, 30, 10, 10}, {41, 30, 60, 12}, {40, 30, 30, 14}}},
                      SpanCase{"one row of three", {{40, 30, 10, 10}, {42, 30, 60, 12}, {41, 30, 30, 14}}},
                      SpanCase{"one row of four", {{40, 30, 10, 10}, {43, 30, 60, 12}, {41, 30, 30, 14}}},
                      SpanCase{"one row of five", {{40, 30, 10, 10}, {44, 30, 60, 12}, {41, 30, 30, 14}}},
                      SpanCase{"one row of seven", {{40, 30, 10, 10}, {46, 30, 60, 12}, {41, 30, 30, 14}}},
                      SpanCase{"one row of eight", {{40, 30, 10, 10}, {47, 30, 60, 12}, {41, 30, 30, 14}}},
                      SpanCase{"one row of nine", {{40, 30, 10, 10}, {48, 30, 60, 12}, {41, 30, 30, 14}}},
                      SpanCase{"vertical sliver", {{100, 20, 10, 10}, {101, 60, 14, 200}, {100, 90, 12, 80}}},
                      SpanCase{"sliver widening to six", {{100, 20, 10, 10}, {106, 40, 90, 30}, {101, 45, 20, 200}}},
                      SpanCase{"flat top of three", {{60, 50, 10, 10}, {62, 50, 40, 10}, {61, 58, 25, 90}}},
                      SpanCase{"flat bottom of four", {{61, 50, 10, 10}, {59, 58, 40, 90}, {63, 58, 70, 90}}},
                      SpanCase{"middle corner on the left", {{150, 10, 200, 4}, {140, 16, 4, 100}, {152, 24, 100, 250}}},
                      SpanCase{"middle corner on the right", {{150, 10, 200, 4}, {158, 14, 4, 100}, {149, 24, 100, 250}}},
                      SpanCase{"rows ending at column 319", {{316, 100, 10, 10}, {330, 104, 60, 40}, {318, 110, 30, 90}}},
                      SpanCase{"last pixel of the image", {{317, 196, 10, 10}, {319, 199, 60, 40}, {318, 199, 30, 90}}},
                      SpanCase{"rows left of column 0", {{-3, 100, 10, 10}, {4, 103, 60, 40}, {1, 110, 30, 90}}},
                      SpanCase{"falling texels", {{200, 120, 250, 250}, {203, 124, 4, 4}, {201, 131, 250, 4}}}),
    SpanCaseName);

// Small faces all over the image, as the flat object's are: most rows one to
// four pixels wide, some up to a few dozen.
TEST_F(TextureTriangleSpansTest, SmallFacesAnywhereDrawTheBytesOfThePlainFiller) {
  std::mt19937 random(5);
  const auto in = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int i = 0; i < 400; ++i) {
    const int reach = i % 4 == 0 ? 30 : 5;
    const int x = in(-4, 323);
    const int y = in(-2, 201);
    const auto corner = [&] {
      return TriangleCorner{static_cast<std::int16_t>(x + in(-reach, reach)),
                            static_cast<std::int16_t>(y + in(0, 2 * reach)), static_cast<std::int16_t>(in(4, 252)),
                            static_cast<std::int16_t>(in(4, 252))};
    };
    const Face face{corner(), corner(), corner()};
    SCOPED_TRACE(i);
    ExpectSameBytes(face);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace prism::geometry
