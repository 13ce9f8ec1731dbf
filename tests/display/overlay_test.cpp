#include <gtest/gtest.h>

#include <vector>

#include "display/component_tables.h"
#include "display/overlay.h"
#include "display/present_split.h"
#include "display_test_support.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using prism::testing::MachineTest;

struct BannerCase {
  const char* name;
  int rows;
  std::uint16_t destination_offset;
  std::uint16_t count;
  bool page1;
};

// A banner like the built-in ones: mostly transparent, lettering in 255, a
// stray 1 or two.
std::vector<std::uint8_t> MakeBanner(int rows) {
  std::vector<std::uint8_t> banner(static_cast<std::size_t>(rows) * 320, 0);
  testing::TestNumbers numbers(51);
  for (auto& pixel : banner) {
    const std::uint8_t n = numbers.Next();
    pixel = n < 60 ? 255 : (n == 77 ? 1 : 0);
  }
  return banner;
}

class DrawOverlayTest : public MachineTest, public ::testing::WithParamInterface<BannerCase> {};

// Lettering lands pixel for pixel from the given line; every byte under a 0
// keeps what the presentation put there, and no other line changes.
TEST_P(DrawOverlayTest, LaysLetteringOverThePresentedPage) {
  const BannerCase c = GetParam();
  testing::SetUpShowMode();
  WorkPalette = testing::PatternPalette(52);
  BuildComponentTables();
  platform::ChunkyBuffer image;
  testing::FillPatternImage(image, 53);
  const std::uint16_t segment = c.page1 ? kPage1Segment : kPage0Segment;
  PresentSplit(image, segment, 0, 66);
  SetDisplayStart(0, c.page1 ? kPageLines : 0);
  const auto before = testing::ScanScreen();
  const std::vector<std::uint8_t> banner = MakeBanner(c.rows);
  DrawOverlay(banner, segment, c.destination_offset, c.count);
  const auto after = testing::ScanScreen();
  const int first = c.destination_offset / kBytesPerLine;
  for (int y = 0; y < kPageLines; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int row = y - first;
      std::uint8_t expected = before->At(x, y);
      if (row >= 0 && row < c.rows) {
        const std::uint8_t pixel = banner[static_cast<std::size_t>(row * 320 + x)];
        if (pixel != 0) expected = pixel;
      }
      ASSERT_EQ(after->At(x, y), expected) << "line " << y << " x " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Banners, DrawOverlayTest,
                         ::testing::Values(BannerCase{"FirstBannerAtTheTop", 38, 0, 3040, false},
                                           BannerCase{"SecondBannerFromLine177", 45, 14160, 3600, false},
                                           BannerCase{"SecondBannerOnPage1", 45, 14160, 3600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A count beyond the image reads nothing past it: the missing bytes are
// transparent.
TEST_F(MachineTest, DrawOverlayStopsAtTheEndOfTheImage) {
  testing::SetUpShowMode();
  const std::vector<std::uint8_t> image(10, 255);
  DrawOverlay(image, kPage0Segment, 0, 3040);
  const testing::Planes planes = testing::CopyPlanes();
  for (std::size_t p = 0; p < 4; ++p) {
    // Plane p holds image bytes p, p + 4, p + 8 of the 10.
    const std::size_t written = (10 - p + 3) / 4;
    for (std::size_t i = 0; i < 3040; ++i) ASSERT_EQ(planes[p][i], i < written ? 255 : 0) << p << " " << i;
  }
}

}  // namespace
}  // namespace prism::display
