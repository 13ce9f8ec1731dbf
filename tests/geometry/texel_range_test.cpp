// A u of 255 at the end of a span reads texel column 255 or just below it,
// never column 256, which would be column 0 of the next texture row.

#include <gtest/gtest.h>

#include <optional>

#include "geometry/fill_textured_triangle.h"
#include "geometry/texture_triangle.h"
#include "raster_helpers.h"
#include "support/machine_fixture.h"

namespace prism::geometry {
namespace {

constexpr int kRow = 7;
constexpr std::uint8_t kNextRowValue = 200;

class TexelRangeTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    texture_.emplace();
    destination_.emplace();
    // Texture row 7 holds 1 + u / 2; row 8 holds a value row 7 never has.
    for (int u = 0; u < 256; ++u) {
      (*texture_)[static_cast<std::uint16_t>(kRow * 256 + u)] = static_cast<std::uint8_t>(1 + u / 2);
      (*texture_)[static_cast<std::uint16_t>((kRow + 1) * 256 + u)] = kNextRowValue;
    }
  }
  void TearDown() override {
    FillTexture = nullptr;
    destination_.reset();
    texture_.reset();
    MachineTest::TearDown();
  }
  std::optional<platform::Segment> texture_;
  std::optional<platform::ChunkyBuffer> destination_;
};

struct Span {
  const char* what;
  bool fill16;  // FillTexturedTriangle, else TextureTriangle
  std::int16_t u_left, u_right, x_right;
  int first_value, last_value;  // 1 + u / 2 at the two ends of the widest row
};

// Rows 40 to 140 of a triangle whose left side at x = 20 has u_left and whose
// right corner, on row 90, has u_right; v = 7 everywhere. The 16-bit filler
// gets a rise of 127 texels over 127 pixels, inside its bounds.
TEST_F(TexelRangeTest, TheLastPixelOfASpanStaysInsideTheTexelRow) {
  const Span spans[] = {
      {"32-bit, u rising to 255", false, 0, 255, 275, 1, 128},
      {"32-bit, u 255 throughout", false, 255, 255, 275, 128, 128},
      {"16-bit, u rising to 255", true, 128, 255, 147, 65, 128},
      {"16-bit, u 255 throughout", true, 255, 255, 147, 128, 128},
  };
  for (const auto& s : spans) {
    SCOPED_TRACE(s.what);
    destination_.emplace();
    if (s.fill16) {
      FillTexture = &*texture_;
      FillTexturedTriangle(20, 40, s.x_right, 90, 20, 140, kRow, s.u_left, kRow, s.u_right, kRow, s.u_left,
                           *destination_);
    } else {
      TextureTriangle({20, 40, s.u_left, kRow}, {s.x_right, 90, s.u_right, kRow}, {20, 140, s.u_left, kRow},
                      *texture_, *destination_);
    }
    for (int y = 40; y <= 140; ++y) {
      const auto extent = test::RowExtent(*destination_, y);
      ASSERT_TRUE(extent) << y;
      for (int x = extent->first; x <= extent->second; ++x) ASSERT_NE(test::Pixel(*destination_, x, y), kNextRowValue);
    }
    const auto widest = test::RowExtent(*destination_, 90);
    ASSERT_TRUE(widest);
    EXPECT_EQ(test::Pixel(*destination_, widest->first, 90), s.first_value);
    // The gradient divides by the width plus one: the end falls at most a
    // texel or two short of 255, never past it.
    EXPECT_GE(test::Pixel(*destination_, widest->second, 90), s.last_value - 1);
    EXPECT_LE(test::Pixel(*destination_, widest->second, 90), s.last_value);
  }
}

}  // namespace
}  // namespace prism::geometry
