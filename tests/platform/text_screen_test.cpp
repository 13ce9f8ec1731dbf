// The text screen: DOS's console output through the BIOS teletype into the
// cells at B800:0000, and the VGA's text scan-out through the font, with the
// cursor; and how long the hosts keep a written text screen in view.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "platform/vga_ports.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

using prism::testing::MachineTest;

// A font whose every glyph is its top row only, a full row of dots, except
// the space, which is blank: a drawn character shows as one line of
// foreground at the top of its cell.
std::shared_ptr<const TextFont> TopRowFont() {
  auto font = std::make_shared<TextFont>();
  for (auto& glyph : font->glyphs) glyph[0] = 0xFF;
  font->glyphs[' '] = {};
  return font;
}

class TextScreenTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    MachineSettings settings = DefaultSettings();
    settings.text_font = TopRowFont();
    Reboot(settings);
  }
  Vga& vga() { return TheMachine().Video(); }
  std::string Row(int row) {
    std::string text;
    for (int column = 0; column < kTextColumns; ++column) {
      text.push_back(static_cast<char>(vga().ReadText8(static_cast<std::uint16_t>((row * kTextColumns + column) * 2))));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  void SetMode(std::uint8_t mode) {
    Registers regs;
    regs.ax = mode;
    Int10(regs);
  }
};

TEST_F(TextScreenTest, DosTextLandsInTheCellsAtTheCursor) {
  DosWriteText("\r\nCalculating:\xFE\xFE");
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(1), "Calculating:\xFE\xFE");
  EXPECT_EQ(vga().CursorCell(), kTextColumns + 14);
  // The teletype keeps each cell's colour.
  EXPECT_EQ(vga().ReadText8(static_cast<std::uint16_t>(kTextColumns * 2 + 1)), kTextAttributeNormal);
  DosWriteText("\rZAP!\x07\b\b!");
  EXPECT_EQ(Row(1), "ZA!!ulating:\xFE\xFE");
}

TEST_F(TextScreenTest, LongLinesWrapAndTheBottomLineScrolls) {
  for (int line = 0; line < kTextRows; ++line) DosWriteText("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(Row(0), "line 1");
  EXPECT_EQ(Row(kTextRows - 2), "line 24");
  EXPECT_EQ(Row(kTextRows - 1), "");
  DosWriteText(std::string(kTextColumns + 3, 'x'));
  EXPECT_EQ(Row(kTextRows - 2), std::string(kTextColumns, 'x'));
  EXPECT_EQ(Row(kTextRows - 1), "xxx");
}

TEST_F(TextScreenTest, GraphicsModesTakeNoTextAndAModeSetClearsTheScreen) {
  DosWriteText("before");
  SetMode(0x13);
  DosWriteText("during");
  EXPECT_EQ(vga().Plane(0)[0], 0);
  SetMode(0x03);
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(vga().CursorCell(), 0);
  // The console saw everything.
  EXPECT_EQ(Console(), "beforeduring");
}

TEST_F(TextScreenTest, ScanOutDrawsCharactersAndABlinkingCursor) {
  DosWriteText("A");
  ScanFrame frame;
  vga().ScanOut(frame);
  ASSERT_FALSE(frame.graphics);
  // 'A' fills the top dot row of cell 0 in light grey on black.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(frame.TextAt(x, 0), 7) << x;
  EXPECT_EQ(frame.TextAt(0, 1), 0);
  EXPECT_EQ(frame.TextAt(8, 0), 0);
  // The cursor sits in cell 1, on dot rows 13 and 14, and blinks every 16
  // refreshes.
  EXPECT_EQ(frame.TextAt(8, 13), 7);
  EXPECT_EQ(frame.TextAt(8, 14), 7);
  EXPECT_EQ(frame.TextAt(8, 15), 0);
  TheMachine().AdvanceTo(16 * kPitInputHz / kRefreshHz);
  vga().ScanOut(frame);
  EXPECT_EQ(frame.TextAt(8, 13), 0);
  // The planes are not shown in text mode.
  for (const std::uint8_t index : frame.indexed) ASSERT_EQ(index, 0);
}

struct HoldCase {
  const char* name;
  bool write_text;
  Ticks opening_hold;
  Ticks expected_mode_set_time;
};

class TextHoldTest : public TextScreenTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(TextHoldTest, AWrittenScreenStaysUntilItsHoldBeforeAModeSet) {
  const HoldCase c = GetParam();
  MachineSettings settings = DefaultSettings();
  settings.opening_text_hold = c.opening_hold;
  Reboot(settings);
  TheMachine().AdvanceTo(1000);
  if (c.write_text) DosWriteText("Calculating:");
  SetMode(0x13);
  EXPECT_EQ(TheMachine().Now(), c.expected_mode_set_time);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextHoldTest,
                         ::testing::Values(HoldCase{"Written", true, kPitInputHz, 1000 + kPitInputHz},
                                           HoldCase{"NothingWritten", false, kPitInputHz, 1000},
                                           HoldCase{"NoHold", true, 0, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextScreenTest, TheClosingScreenIsHeldAfterItsLastCharacter) {
  MachineSettings settings = DefaultSettings();
  settings.closing_text_hold = 3 * kPitInputHz / 2;
  Reboot(settings);
  SetMode(0x13);
  TheMachine().HoldClosingScreen();
  EXPECT_EQ(TheMachine().Now(), 0) << "a graphics screen is not held";
  SetMode(0x03);
  TheMachine().AdvanceTo(500);
  DosWriteText("ZAP!\r\n");
  TheMachine().HoldClosingScreen();
  EXPECT_EQ(TheMachine().Now(), 500 + 3 * kPitInputHz / 2);
}

TEST(Cp437Glyphs, ControlBytesAreTheFontsSymbols) {
  EXPECT_EQ(Cp437Glyph(0x01), U'\u263A');
  EXPECT_EQ(Cp437Glyph('A'), U'A');
  EXPECT_EQ(Cp437Glyph(0x7F), U'\u2302');
  EXPECT_EQ(Cp437Glyph(0xFE), U'\u25A0');
}

}  // namespace
}  // namespace prism::platform
