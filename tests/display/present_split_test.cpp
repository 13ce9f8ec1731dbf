#include <gtest/gtest.h>

#include "display/component_tables.h"
#include "display/palette.h"
#include "display/present_split.h"
#include "display_test_support.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using platform::ChunkyBuffer;
using platform::Segment;
using prism::testing::MachineTest;

constexpr std::array<std::uint8_t, 3> kBase = {0, 64, 128};

// The page's lines as the pattern describes them, pixel by pixel: line L
// shows row L div 2, component L mod 3; pixel x of a line sits in plane
// x mod 4 at byte x div 4. Every offset keeps 16 bits.
testing::Planes ExpectedPlanes(testing::Planes planes, const Segment& source, std::uint16_t source_offset,
                               std::uint16_t destination_segment, std::uint16_t destination_offset,
                               std::uint32_t count, const ComponentTables& tables) {
  const std::uint16_t start = platform::VideoOffset(destination_segment, destination_offset);
  for (std::uint32_t line = 0; line < 6 * count; ++line) {
    const std::uint32_t component = line % 3;
    for (std::uint32_t x = 0; x < 320; ++x) {
      const std::uint8_t colour = source[static_cast<std::uint16_t>(source_offset + (line / 2) * 320 + x)];
      planes[x % 4][static_cast<std::uint16_t>(start + line * 80 + x / 4)] =
          static_cast<std::uint8_t>(kBase[component] + tables[component][colour]);
    }
  }
  return planes;
}

class PresentSplitTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    testing::SetUpShowMode();
    scene_ = testing::PatternPalette(11);
    WorkPalette = scene_;
    BuildComponentTables();
    LoadRampPalette();
  }
  Palette scene_{};
};

struct CallerCase {
  const char* name;
  std::uint16_t destination_offset;
  std::uint16_t count;
  bool page1;
};

class PresentSplitLinePatternTest : public PresentSplitTest, public ::testing::WithParamInterface<CallerCase> {};

// Every scanned line shows one component of one source row at its level,
// through the ramp palette; lines outside the presented run stay black.
TEST_P(PresentSplitLinePatternTest, ScannedLinesFollowThePattern) {
  const CallerCase c = GetParam();
  ChunkyBuffer image;
  testing::FillPatternImage(image, 5);
  const std::uint16_t segment = c.page1 ? kPage1Segment : kPage0Segment;
  PresentSplit(image, segment, c.destination_offset, c.count);
  SetDisplayStart(0, c.page1 ? kPageLines : 0);
  const auto frame = testing::ScanScreen();
  const int first = c.destination_offset / kBytesPerLine;
  const int last = first + 6 * c.count;
  for (int y = 0; y < kPageLines; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t shown = frame->At(x, y);
      if (y < first || y >= last) {
        ASSERT_EQ(shown, 0) << "line " << y << " x " << x;
        continue;
      }
      const int line = y - first;
      const int component = line % 3;
      const std::uint8_t colour = image[static_cast<std::uint16_t>((line / 2) * 320 + x)];
      const std::uint8_t level = scene_[static_cast<std::size_t>(3 * colour + component)];
      ASSERT_EQ(shown, kBase[static_cast<std::size_t>(component)] + level) << "line " << y << " x " << x;
      for (int rgb = 0; rgb < 3; ++rgb) {
        ASSERT_EQ(frame->dac[static_cast<std::size_t>(3 * shown + rgb)], rgb == component ? level : 0)
            << "line " << y << " x " << x << " component " << rgb;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Callers, PresentSplitLinePatternTest,
                         ::testing::Values(CallerCase{"Count65", 0, 65, false}, CallerCase{"Count50At4000", 4000, 50, false},
                                           CallerCase{"Count66", 0, 66, false}, CallerCase{"Count66Page1", 0, 66, true},
                                           CallerCase{"Count50At4000Page1", 4000, 50, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ComponentCase {
  int component;
  std::uint8_t shown;
};

class PureRedTest : public PresentSplitTest, public ::testing::WithParamInterface<ComponentCase> {};

// Palette entry (63, 0, 0) shows as DAC index 63 on red lines, 64 on green
// lines and 128 on blue lines.
TEST_P(PureRedTest, ShowsAsTheComponentsLevel) {
  const ComponentCase c = GetParam();
  WorkPalette.fill(0);
  WorkPalette[3 * 7] = 63;
  BuildComponentTables();
  ChunkyBuffer image;
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) image[i] = 7;
  PresentSplit(image, DrawPageSegment, 0, 66);
  const auto frame = testing::ScanScreen();
  for (int y = c.component; y < 396; y += 3) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(frame->At(x, y), c.shown) << y << " " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, PureRedTest,
                         ::testing::Values(ComponentCase{kRedComponent, 63}, ComponentCase{kGreenComponent, 64},
                                           ComponentCase{kBlueComponent, 128}),
                         [](const auto& info) {
                           const int component = info.param.component;
                           return std::string(component == kRedComponent     ? "RedLines"
                                              : component == kGreenComponent ? "GreenLines"
                                                                             : "BlueLines");
                         });

struct SingleGroupCase {
  std::uint16_t destination_segment;
  std::uint16_t destination_offset;
  std::uint16_t source_offset;
};

class SingleGroupTest : public PresentSplitTest, public ::testing::WithParamInterface<SingleGroupCase> {};

// Count 1 writes exactly six lines (480 bytes in each plane) and reads
// exactly three source rows: bytes outside them change nothing, and the
// first and last byte of the three rows both show.
TEST_P(SingleGroupTest, WritesSixLinesFromThreeRows) {
  const SingleGroupCase c = GetParam();
  constexpr std::uint8_t kUntouched = 0xEE;  // above every shown byte (at most 191)
  Segment source;
  testing::FillWholeBlock(source, 21);
  testing::FillVideoMemory(kUntouched);
  PresentSplit({source, c.source_offset}, c.destination_segment, c.destination_offset, 1);
  const testing::Planes first = testing::CopyPlanes();
  const std::uint16_t start = platform::VideoOffset(c.destination_segment, c.destination_offset);
  for (std::size_t p = 0; p < 4; ++p) {
    for (std::uint32_t i = 0; i < platform::kPlaneBytes; ++i) {
      const bool inside = static_cast<std::uint16_t>(i - start) < 480;
      ASSERT_EQ(first[p][i] != kUntouched, inside) << "plane " << p << " byte " << i;
    }
  }
  // Everything outside the three rows replaced: the page comes out the same.
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    if (static_cast<std::uint16_t>(i - c.source_offset) >= 960) {
      source[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(~source[static_cast<std::uint16_t>(i)]);
    }
  }
  testing::FillVideoMemory(kUntouched);
  PresentSplit({source, c.source_offset}, c.destination_segment, c.destination_offset, 1);
  EXPECT_EQ(testing::CopyPlanes(), first);
  // The three rows' first and last pixels are both on the page.
  EXPECT_EQ(first, ExpectedPlanes(first, source, c.source_offset, c.destination_segment, c.destination_offset, 1,
                                  PrimaryTables));
}

INSTANTIATE_TEST_SUITE_P(Places, SingleGroupTest,
                         ::testing::Values(SingleGroupCase{kPage0Segment, 0, 0}, SingleGroupCase{kPage1Segment, 4000, 640},
                                           SingleGroupCase{kPage0Segment, 14160, 65000}),
                         [](const auto& info) {
                           const SingleGroupCase& c = info.param;
                           const char* page = c.destination_segment == kPage0Segment ? "Page0" : "Page1";
                           return prism::testing::CaseName(page, "At", c.destination_offset, "From", c.source_offset);
                         });

struct WrapCase {
  const char* name;
  std::uint16_t destination_segment;
  std::uint16_t destination_offset;
  std::uint16_t source_offset;
  std::uint16_t count;
};

class PresentSplitWrapTest : public PresentSplitTest, public ::testing::WithParamInterface<WrapCase> {};

// Source and destination offsets are 16-bit: a source run past the end of its
// segment continues at its start, a page run past the end of the window
// continues at A000h:0000h, as the offset registers wrap. The same bytes
// with and without the wide vector paths.
TEST_P(PresentSplitWrapTest, PlanesMatchThePatternWithWrappingOffsets) {
  const WrapCase c = GetParam();
  Segment source;
  testing::FillWholeBlock(source, 31);
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide vectors" : "SSE2 and scalar");
    const testing::WideVectorsSetting setting(wide);
    testing::FillVideoMemory(0x55);
    const testing::Planes before = testing::CopyPlanes();
    PresentSplit({source, c.source_offset}, c.destination_segment, c.destination_offset, c.count);
    EXPECT_EQ(testing::CopyPlanes(), ExpectedPlanes(before, source, c.source_offset, c.destination_segment,
                                                    c.destination_offset, c.count, PrimaryTables));
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, PresentSplitWrapTest,
                         ::testing::Values(WrapCase{"SourcePastItsEnd", kPage0Segment, 0, 0xFF00, 2},
                                           WrapCase{"PagePastTheWindow", kPage1Segment, 32000, 0, 4},
                                           WrapCase{"CountLappingTheWindow", kPage0Segment, 0, 0, 200},
                                           WrapCase{"ShownPageOfCaller", kPage1Segment, 0, 0, 66}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prism::display
