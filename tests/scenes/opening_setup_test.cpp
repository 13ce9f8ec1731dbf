#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/component_tables.h"
#include "display/display_mode.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/segment.h"
#include "precalc/generator_rules.h"
#include "precalc/table_directory.h"
#include "runtime/builtin_data.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/table_store.h"
#include "scenes/first_scene_state.h"
#include "scenes/opening_setup.h"
#include "show_fixture.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::TheMachine;

class Upscale4Test : public prism::testing::MachineTest {};

// The case of record: a source whose pixel (x, y) holds x + 64 (y mod 4)
// gives a texel (u, v) of u div 4 + 64 ((v div 4) mod 4).
TEST_F(Upscale4Test, EveryPixelBecomesAFourByFourSquare) {
  std::vector<std::uint8_t> source(kSmallImageSide * kSmallImageSide);
  for (int y = 0; y < kSmallImageSide; ++y) {
    for (int x = 0; x < kSmallImageSide; ++x) source[y * kSmallImageSide + x] = static_cast<std::uint8_t>(x + 64 * (y % 4));
  }
  platform::Segment destination;
  Upscale4(source, destination);
  for (int v = 0; v < kTextureSide; ++v) {
    for (int u = 0; u < kTextureSide; ++u) {
      ASSERT_EQ(destination[static_cast<std::uint16_t>(v * kTextureSide + u)], u / 4 + 64 * ((v / 4) % 4))
          << "texel " << u << ", " << v;
    }
  }
}

// All 65,536 bytes are written, the last texel too; a short source reads as
// 0 past its end rather than beyond it.
TEST_F(Upscale4Test, WritesTheWholeSegmentAndNoMoreThanTheSource) {
  struct Case {
    std::size_t source_bytes;
    std::uint8_t value;
  };
  for (const Case c : {Case{4096, 7}, Case{4095, 9}, Case{0, 5}}) {
    std::vector<std::uint8_t> source(c.source_bytes, c.value);
    platform::Segment destination;
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) destination[static_cast<std::uint16_t>(i)] = 0xAA;
    Upscale4(source, destination);
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      const std::uint32_t u = i % 256, v = i / 256;
      const std::size_t from = (v / 4) * 64 + u / 4;
      const std::uint8_t expected = from < c.source_bytes ? c.value : 0;
      ASSERT_EQ(destination[static_cast<std::uint16_t>(i)], expected) << c.source_bytes << " bytes, at " << i;
    }
  }
}

class OpeningSetupTest : public testing::ShowTest {};

TEST_F(OpeningSetupTest, LeavesTheFirstScenesPalettesBuffersAndValues) {
  SpinAngle = 200;
  RollAngle = 300;
  GrowScale = 52;
  RunOpeningSetup();

  // The DAC: the three ramps, then entries 192 to 255 of the opening palette.
  const auto palette = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kOpening);
  const auto& dac = TheMachine().Video().Dac();
  for (int i = 0; i < 64; ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(dac[(0 + i) * 3 + c], c == 0 ? i : 0);
      EXPECT_EQ(dac[(64 + i) * 3 + c], c == 1 ? i : 0);
      EXPECT_EQ(dac[(128 + i) * 3 + c], c == 2 ? i : 0);
    }
  }
  for (int i = 192 * 3; i < 768; ++i) EXPECT_EQ(dac[i], palette[i]) << "DAC byte " << i;
  // The tables hold the palette's colours, built before the ramps came.
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(display::PrimaryTables[c][i], palette[i * 3 + c]);
  }

  ASSERT_TRUE(SceneFrame && ObjectTexture && SpotLightCopy);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ((*SceneFrame)[static_cast<std::uint16_t>(i)], 0) << "frame byte " << i;
  }
  const auto image = runtime::BallTextureImage();
  ASSERT_EQ(image.size(), 4096u);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    const std::uint32_t u = i % 256, v = i / 256;
    ASSERT_EQ((*ObjectTexture)[static_cast<std::uint16_t>(i)], image[(v / 4) * 64 + u / 4]) << "texel " << i;
  }
  platform::Segment stored;
  ASSERT_TRUE(runtime::TableGet(runtime::TableStoreHandle, precalc::kSpotLightTable.offset,
                                precalc::kSpotLightTable.length, stored.Far()));
  for (std::uint32_t i = 0; i < precalc::kSquareTableStoredBytes; ++i) {
    ASSERT_EQ((*SpotLightCopy)[static_cast<std::uint16_t>(i)], stored[static_cast<std::uint16_t>(i)]) << i;
  }
  // The two texels the store does not supply.
  EXPECT_EQ((*SpotLightCopy)[65'534], 0);
  EXPECT_EQ((*SpotLightCopy)[65'535], 0);
  // The light spot's centre and edge, as the precalculation made them.
  EXPECT_EQ((*SpotLightCopy)[128 * 256 + 128], 73);
  EXPECT_EQ((*SpotLightCopy)[0 * 256 + 128], 3);

  EXPECT_EQ(precalc::TableStatus, 1);
  EXPECT_EQ(SpinAngle, 1);
  EXPECT_EQ(RollAngle, 1);
  EXPECT_EQ(GrowScale, 1);
  // It draws nothing.
  EXPECT_EQ(flips(), 0);
  for (int plane = 0; plane < 4; ++plane) {
    const std::uint8_t* bytes = TheMachine().Video().Plane(plane);
    for (std::uint32_t i = 0; i < platform::kPlaneBytes; ++i) ASSERT_EQ(bytes[i], 0) << plane << ", " << i;
  }
}

// A fetch that fails ends the program with exit code 0 and no message; the
// keyboard vector is the BIOS's again before the screen returns to text,
// and nothing is held any more. The store's block goes away under the
// set-up, or the handle was never allocated.
class FailedFetchTest : public testing::ShowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailedFetchTest, EndsSilentlyWithTheKeyboardGivenBackFirst) {
  const bool null_handle = GetParam();
  ASSERT_EQ(platform::DosGetVector(runtime::kKeyboardVector), &runtime::KeyboardInterrupt);
  std::vector<std::string> modes;
  WatchModeSets([&modes](std::uint8_t mode) {
    const bool keyboard_ours = platform::DosGetVector(runtime::kKeyboardVector) == &runtime::KeyboardInterrupt;
    modes.push_back(std::to_string(mode) + (keyboard_ours ? " keyboard ours" : " keyboard given back"));
  });
  runtime::XmsRelease(runtime::TableStoreHandle);
  if (null_handle) runtime::TableStoreHandle = 0;
  const std::string console_before = Console();

  EXPECT_EQ(RunShowPart([] { OpeningSetup(); }), 0);
  EXPECT_EQ(precalc::TableStatus, 0);
  EXPECT_EQ(Console(), console_before);
  EXPECT_EQ(modes, std::vector<std::string>{"3 keyboard given back"});
  EXPECT_FALSE(runtime::KeyboardInstalled());
  EXPECT_NE(platform::DosGetVector(runtime::kKeyboardVector), &runtime::KeyboardInterrupt);
  EXPECT_EQ(TheMachine().Xms().handle_count(), 0u);
  EXPECT_FALSE(TheMachine().Video().graphics());
}

INSTANTIATE_TEST_SUITE_P(ReleasedBlockOrNullHandle, FailedFetchTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "NullHandle" : "ReleasedBlock"); });

}  // namespace
}  // namespace prism::scenes
