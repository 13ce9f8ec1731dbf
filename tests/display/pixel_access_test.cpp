#include <gtest/gtest.h>

#include "display/pixel_access.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using prism::testing::MachineTest;

struct PixelCase {
  std::uint16_t base;
  std::uint16_t x, y;
  std::uint16_t address;
};

class PixelAccessTest : public MachineTest, public ::testing::WithParamInterface<PixelCase> {};

// The address is PixelBase + y x 320 + x in 16 bits: the plasma grid's row
// 200 and point (320, y) are ordinary cells, and an address past the segment
// comes round to its start.
TEST_P(PixelAccessTest, PutAndGetMeetAtTheAddress) {
  const PixelCase c = GetParam();
  platform::Segment block;
  PixelBase = c.base;
  PutPixel(block, c.x, c.y, 0xA7);
  EXPECT_EQ(block[c.address], 0xA7);
  EXPECT_EQ(GetPixel(block, c.x, c.y), 0xA7);
  block[c.address] = 0x3C;
  EXPECT_EQ(GetPixel(block, c.x, c.y), 0x3C);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    if (i != c.address) {
      ASSERT_EQ(block[static_cast<std::uint16_t>(i)], 0) << i;
    }
  }
  PixelBase = 0;
}

INSTANTIATE_TEST_SUITE_P(Addresses, PixelAccessTest,
                         ::testing::Values(PixelCase{0, 5, 2, 645}, PixelCase{0, 320, 10, 3520},
                                           PixelCase{0, 320, 200, 64320}, PixelCase{1000, 0, 0, 1000},
                                           PixelCase{0xFFFF, 1, 0, 0}, PixelCase{0, 256, 204, 0},
                                           PixelCase{16, 319, 199, 64015}),
                         [](const auto& info) {
                           const PixelCase& c = info.param;
                           return prism::testing::CaseName("Base", c.base, "At", c.x, "_", c.y);
                         });

}  // namespace
}  // namespace prism::display
