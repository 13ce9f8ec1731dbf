#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "display/component_tables.h"
#include "display/palette.h"
#include "display/present_split.h"
#include "display_test_support.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using platform::ChunkyBuffer;
using prism::testing::MachineTest;

class MorphTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    testing::SetUpShowMode();
    WorkPalette = testing::PatternPalette(41);
    SecondPalette = testing::PatternPalette(42);
    BuildComponentTables();
    BuildSecondaryTables();
    // Segments come from the machine's memory, so they are made once it runs.
    a_storage_.emplace();
    b_storage_.emplace();
    testing::FillPatternImage(a(), 43);
    testing::FillPatternImage(b(), 44);
  }
  void TearDown() override {
    a_storage_.reset();
    b_storage_.reset();
    MachineTest::TearDown();
  }
  std::optional<ChunkyBuffer> a_storage_;
  std::optional<ChunkyBuffer> b_storage_;
  ChunkyBuffer& a() { return *a_storage_; }
  ChunkyBuffer& b() { return *b_storage_; }
};

// Step 0 leaves every level where source A has it: the plain presentation.
TEST_F(MorphTest, StepZeroShowsSourceAThroughThePrimaryTables) {
  PresentSplit(a(), DrawPageSegment, 0, 66);
  const testing::Planes plain = testing::CopyPlanes();
  testing::FillVideoMemory(0);
  PresentSplitMorph(a(), b(), DrawPageSegment, 0, 66, 0);
  EXPECT_EQ(testing::CopyPlanes(), plain);
}

// Step 63 covers every distance between two levels: source B through the
// secondary tables.
TEST_F(MorphTest, StepSixtyThreeShowsSourceBThroughTheSecondaryTables) {
  PresentSplitMorph(a(), b(), DrawPageSegment, 0, 66, 63);
  const testing::Planes morphed = testing::CopyPlanes();
  testing::FillVideoMemory(0);
  const ComponentTables primary = PrimaryTables;
  PrimaryTables = SecondaryTables;
  PresentSplit(b(), DrawPageSegment, 0, 66);
  PrimaryTables = primary;
  EXPECT_EQ(testing::CopyPlanes(), morphed);
}

struct LevelCase {
  std::uint8_t a, b, step, shown;
};

class MorphLevelTest : public MorphTest, public ::testing::WithParamInterface<LevelCase> {};

// Levels move toward the target by the step and stop on it; a move down past
// zero compares as a signed byte and lands on the target.
TEST_P(MorphLevelTest, LevelMovesTowardTheTarget) {
  const LevelCase c = GetParam();
  EXPECT_EQ(MorphLevel(c.a, c.b, c.step), c.shown);
  // The same through the presentation: colour 1 of A has level a in every
  // component, colour 2 of B has level b.
  for (int component = 0; component < 3; ++component) {
    PrimaryTables[static_cast<std::size_t>(component)][1] = c.a;
    SecondaryTables[static_cast<std::size_t>(component)][2] = c.b;
  }
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) {
    a()[i] = 1;
    b()[i] = 2;
  }
  PresentSplitMorph(a(), b(), DrawPageSegment, 0, 1, c.step);
  const auto frame = testing::ScanScreen();
  constexpr std::array<std::uint8_t, 3> kBase = {0, 64, 128};
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(frame->At(x, y), static_cast<std::uint8_t>(kBase[static_cast<std::size_t>(y % 3)] + c.shown))
          << y << " " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MorphLevelTest,
                         ::testing::Values(LevelCase{5, 3, 15, 3},     // 5 - 15 is below 3 as a signed byte
                                           LevelCase{40, 3, 15, 25},   // down by the step
                                           LevelCase{20, 5, 15, 5},    // down onto the target
                                           LevelCase{3, 40, 15, 18},   // up by the step
                                           LevelCase{3, 10, 15, 10},   // up onto the target
                                           LevelCase{20, 20, 7, 20},   // equal stays
                                           LevelCase{63, 0, 63, 0}, LevelCase{0, 63, 63, 63},
                                           LevelCase{63, 0, 0, 63}, LevelCase{10, 50, 0, 10},
                                           // Bytes above 63 (a palette written out of range) keep the
                                           // byte rule: 185 is below 3 as a signed byte.
                                           LevelCase{200, 3, 15, 3}, LevelCase{3, 200, 15, 18},
                                           LevelCase{100, 90, 5, 95}, LevelCase{250, 0, 3, 0}),
                         [](const auto& info) {
                           const LevelCase& c = info.param;
                           return prism::testing::CaseName("From", c.a, "To", c.b, "Step", c.step);
                         });

// The scene's call (offset 0, count 66, step 15) against a pixel-by-pixel
// reading of the rule.
TEST_F(MorphTest, SceneCallMatchesTheRuleAtEveryPixel) {
  PresentSplitMorph(a(), b(), DrawPageSegment, 0, 66, 15);
  const auto frame = testing::ScanScreen();
  constexpr std::array<int, 3> kBase = {0, 64, 128};
  for (int y = 0; y < 396; ++y) {
    const auto component = static_cast<std::size_t>(y % 3);
    for (int x = 0; x < 320; ++x) {
      const auto at = static_cast<std::uint16_t>((y / 2) * 320 + x);
      const int from = WorkPalette[3 * a()[at] + component];
      const int to = SecondPalette[3 * b()[at] + component];
      const int level = from > to ? std::max(from - 15, to) : std::min(from + 15, to);
      ASSERT_EQ(frame->At(x, y), kBase[component] + level) << y << " " << x;
    }
  }
  for (int y = 396; y < 400; ++y) ASSERT_EQ(frame->At(0, y), 0);
}

struct WideCase {
  const char* name;
  bool any_byte_tables;  // bytes above 63 too, as a palette written out of range gives
  std::uint16_t source_offset;
  std::uint16_t destination_segment;
  std::uint16_t destination_offset;
  std::uint16_t count;
};

class MorphWideTest : public MorphTest, public ::testing::WithParamInterface<WideCase> {};

// The wide vectors and the plain path show the same bytes for every step,
// tables in and out of the ramps, sources read past their segment's end and
// lines that wrap at the end of the window.
TEST_P(MorphWideTest, WideVectorsMatchThePlainPath) {
  const WideCase c = GetParam();
  if (c.any_byte_tables) {
    testing::TestNumbers numbers(45);
    for (ComponentTables* tables : {&PrimaryTables, &SecondaryTables}) {
      for (ComponentTable& table : *tables) {
        for (std::uint8_t& level : table) level = numbers.Next();
      }
    }
  }
  platform::Segment source_a, source_b;
  testing::FillWholeBlock(source_a, 46);
  testing::FillWholeBlock(source_b, 47);
  for (const std::uint8_t step : {0, 1, 15, 63, 130, 255}) {
    SCOPED_TRACE(static_cast<int>(step));
    std::array<testing::Planes, 2> planes;
    for (const bool wide : {false, true}) {
      const testing::WideVectorsSetting setting(wide);
      testing::FillVideoMemory(0x55);
      PresentSplitMorph({source_a, c.source_offset}, {source_b, c.source_offset}, c.destination_segment,
                        c.destination_offset, c.count, step);
      planes[wide ? 1 : 0] = testing::CopyPlanes();
    }
    EXPECT_EQ(planes[1], planes[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, MorphWideTest,
    ::testing::Values(WideCase{"SceneCall", false, 0, kPage0Segment, 0, 66},
                      WideCase{"AnyByteTables", true, 0, kPage0Segment, 0, 66},
                      WideCase{"SourcePastItsEnd", true, 0xFF00, kPage0Segment, 0, 2},
                      WideCase{"PagePastTheWindow", false, 0, kPage1Segment, 32000, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prism::display
