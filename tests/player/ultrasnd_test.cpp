// Reading the card's settings from ULTRASND, and what a value outside the
// expected form gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "player/ultrasnd.h"
#include "player_fixture.h"

namespace prism::player {
namespace {

struct ParseCase {
  const char* value;
  std::uint16_t port;
  std::uint8_t dma;
  std::uint8_t irq;
};

TEST(UltrasndParseTest, EachFieldIsReadOrGivesZero) {
  const std::vector<ParseCase> cases = {
      {"220,1,1,11,7", 0x220, 1, 11},
      {"240,5,5,7,7", 0x240, 5, 7},
      {"210,3,3,2,5", 0x210, 3, 2},
      {"260,7,7,15,5", 0x260, 7, 15},
      {"250,6,6,12,9", 0x250, 6, 12},
      {"230,1,1,3,7", 0x230, 1, 3},
      {"230,1,1,5", 0x230, 1, 5},     // the interrupt field ends the value
      {"220,1,1,11", 0x220, 1, 11},   // a two-digit field ends the value
      {"220,1", 0x220, 1, 0},         // the DMA field ends the value; no third comma
      {"220", 0x220, 0, 0},           // no comma at all
      {"270,1,1,11,7", 0, 1, 11},     // port character 7
      {"200,1,1,11,7", 0, 1, 11},     // port character 0
      {"2", 0, 0, 0},                 // no port character
      {"", 0, 0, 0},
      {"220,2,1,11,7", 0x220, 0, 11},  // DMA 2: the card's latch cannot name it
      {"220,4,1,11,7", 0x220, 0, 11},
      {"220,0,1,11,7", 0x220, 0, 11},
      {"220,1,1,4,7", 0x220, 1, 0},    // interrupt 4: not in the latch table
      {"220,1,1,1,7", 0x220, 1, 0},
      {"220,1,1,10,7", 0x220, 1, 0},
      {"220,1,1,13,7", 0x220, 1, 0},
      {"220,1,1,111,7", 0x220, 1, 0},  // three digits
      {"220,1,1,21,7", 0x220, 1, 0},   // two digits not starting with 1
      {"220,1,1,x,7", 0x220, 1, 0},
      {"220,,1,11,7", 0x220, 0, 11},   // empty field
      {"220,1,1,,7", 0x220, 1, 0},
      {"220,15,1,11,7", 0x220, 0, 11},  // DMA 15 does not exist
      {"220,1,1,1", 0x220, 1, 0},
      // Only 12 characters are taken: the interrupt field is cut to "1".
      {"220000,1,1,15", 0x220, 1, 0},
      {"22000,1,1,15", 0x220, 1, 15},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.value);
    const UltrasndSettings settings = ParseUltrasnd(c.value);
    EXPECT_EQ(settings.port, c.port);
    EXPECT_EQ(settings.dma, c.dma);
    EXPECT_EQ(settings.irq, c.irq);
  }
}

std::vector<std::uint8_t> Block(std::initializer_list<std::string_view> entries) {
  const std::string block = platform::MakeEnvironmentBlock(entries);
  return {block.begin(), block.end()};
}

TEST(UltrasndFindTest, TheNameMatchesExactlyAtTheStartOfAnEntryAndTheFirstWins) {
  EXPECT_EQ(FindUltrasnd(Block({"PATH=C:\\", "ULTRASND=240,5,5,7,7"})), "240,5,5,7,7");
  EXPECT_EQ(FindUltrasnd(Block({"ULTRASND=220,1,1,11,7", "ULTRASND=240,5,5,7,7"})), "220,1,1,11,7");
  EXPECT_EQ(FindUltrasnd(Block({"ultrasnd=220,1,1,11,7"})), std::nullopt) << "case is part of the name";
  EXPECT_EQ(FindUltrasnd(Block({"XULTRASND=220,1,1,11,7"})), std::nullopt);
  EXPECT_EQ(FindUltrasnd(Block({"ULTRASNDX=220,1,1,11,7"})), std::nullopt);
  EXPECT_EQ(FindUltrasnd(Block({"PATH=C:\\"})), std::nullopt);
  EXPECT_EQ(FindUltrasnd(Block({"ULTRASND=220,1,1,11,7,trailing"})), "220,1,1,11,7") << "12 characters at most";
  EXPECT_EQ(FindUltrasnd({}), std::nullopt);
}

TEST(UltrasndFindTest, WithoutTheVariableAllThreeSettingsAreZero) {
  const auto value = FindUltrasnd(Block({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"}));
  const UltrasndSettings settings = value ? ParseUltrasnd(*value) : UltrasndSettings{};
  EXPECT_EQ(settings.port, 0);
  EXPECT_EQ(settings.dma, 0);
  EXPECT_EQ(settings.irq, 0);
}

class UltrasndMachineTest : public testing::PlayerTest {};

TEST_F(UltrasndMachineTest, TheQueriesReadTheMachinesEnvironmentAtEachCall) {
  EXPECT_EQ(UltrasndPort(), 0x220);
  EXPECT_EQ(UltrasndDma(), 1);
  EXPECT_EQ(UltrasndIrq(), 11);
  platform::MachineSettings settings = DefaultSettings();
  settings.ultrasnd = "260,7,7,15,5";
  Reboot(settings);
  EXPECT_EQ(UltrasndPort(), 0x260);
  EXPECT_EQ(UltrasndDma(), 7);
  EXPECT_EQ(UltrasndIrq(), 15);
  settings.ultrasnd = "garbage";
  Reboot(settings);
  EXPECT_EQ(UltrasndPort(), 0);
  EXPECT_EQ(UltrasndDma(), 0);
  EXPECT_EQ(UltrasndIrq(), 0);
}

}  // namespace
}  // namespace prism::player
