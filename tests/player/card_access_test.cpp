// Register-level access to the card: address encodings, the port sequences
// of register, memory and reset access, and no access at all without a card.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gf1.h"
#include "platform/machine.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/card_settings.h"
#include "player/sample_upload.h"
#include "player/scratch_buffer.h"
#include "player/song_header.h"
#include "player_fixture.h"
#include "port_tap.h"

namespace prism::player {
namespace {

using testing::PortAccess;
using testing::RegisterWrite;

// The high register takes address bits 7 to 19 and the low one takes bits 0 to 6, shifted up by 9.
// For 0x12345 that is 0x246 and 0x45 << 9 = 0x8A00. Bit 20 has no place, so 0x100000 wraps to 0.
TEST(VoiceAddressTest, ByteAddressesSplitIntoTheHighAndLowRegisters) {
  struct Case {
    std::uint32_t address;
    std::uint16_t high;
    std::uint16_t low;
  };
  const std::vector<Case> cases = {
      {0x00000, 0x0000, 0x0000}, {0x0007F, 0x0000, 0xFE00}, {0x00080, 0x0001, 0x0000},
      {0x12345, 0x0246, 0x8A00}, {0xFFFFF, 0x1FFF, 0xFE00}, {0x100000, 0x0000, 0x0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VoiceAddressHigh(c.address), c.high) << std::hex << c.address;
    EXPECT_EQ(VoiceAddressLow(c.address), c.low) << std::hex << c.address;
  }
}

// Bits 18 and 19 name a 256 KB bank and stay put, while the 18 bits below shift right by one.
// 0xC0010 keeps 0xC0000 and halves 0x10 to 8, and an odd address loses its lowest bit, as 0x3FFFF
// shows.
TEST(VoiceAddressTest, SixteenBitTranslationKeepsTheBankAndHalvesTheRest) {
  struct Case {
    std::uint32_t address;
    std::uint32_t translated;
  };
  const std::vector<Case> cases = {
      {0x00000, 0x00000}, {0x00002, 0x00001}, {0x3FFFF, 0x1FFFF}, {0x40000, 0x40000},
      {0x40002, 0x40001}, {0xC0010, 0xC0008}, {0xFFFFF, 0xDFFFF}, {0x80000, 0x80000},
  };
  for (const Case& c : cases) EXPECT_EQ(Translate16BitAddress(c.address), c.translated) << std::hex << c.address;
}

class CardAccessTest : public testing::PlayerTest {
 protected:
  // Builds an expected trace of writes alone. Ports are given relative to the card's base, so with
  // the base at 0x220, 0x103 means port 0x323.
  std::vector<PortAccess> W(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> writes) {
    std::vector<PortAccess> trace;
    for (const auto& [port, value] : writes) trace.push_back({port, value, true});
    return trace;
  }
};

// Each register access first writes the register number to 0x103. An 8-bit value then uses only
// the high data port, 0x105, while a 16-bit value goes low byte to 0x104 and high byte to 0x105.
TEST_F(CardAccessTest, RegistersAreReachedThroughSelectAndDataPorts) {
  testing::PortTap tap = testing::TapCard(0x220);
  SelectVoice(5);
  WriteRegister8(kPanPosition, 7);
  WriteRegister16(kFrequencyControl, 0x1234);
  ReadRegister8(kDramDmaControl);
  std::vector<PortAccess> expected = W({{0x102, 5}, {0x103, 0x0C}, {0x105, 7}, {0x103, 0x01}, {0x104, 0x34},
                                         {0x105, 0x12}, {0x103, 0x41}});
  // The extra entry is the final read. The size must be right before the trace is cut at end() -
  // 1, which would be invalid on an empty trace.
  ASSERT_EQ(tap.trace().size(), expected.size() + 1);
  EXPECT_EQ(std::vector<PortAccess>(tap.trace().begin(), tap.trace().end() - 1), expected);
  EXPECT_FALSE(tap.trace().back().write);
  EXPECT_EQ(tap.trace().back().port, 0x105);
}

// RegisterWrites shows the port traffic as voice, register, value and whether the write was 16
// bits wide. A position fills two neighbouring registers, and a stop puts 0x03 into both the voice
// control and the volume ramp control, so neither the wave nor its ramp runs on.
TEST_F(CardAccessTest, VoiceAddressesAndStopsAreWrittenAsPairs) {
  testing::PortTap tap = testing::TapCard(0x220);
  SelectVoice(3);
  WriteVoiceAddress(kCurrentPositionHigh, 0x12345);
  StopSelectedVoice();
  EXPECT_EQ(tap.RegisterWrites(), (std::vector<RegisterWrite>{{3, 0x0A, 0x0246, true},
                                                               {3, 0x0B, 0x8A00, true},
                                                               {3, 0x00, 0x03, false},
                                                               {3, 0x0D, 0x03, false}}));
}

// The 20-bit address is split over two registers: 0xBCDE through 0x43 as 0xDE and 0xBC, then the
// top four bits, 0x0A, through 0x44. The data byte itself passes through port 0x107.
TEST_F(CardAccessTest, PokeAndPeekGoThroughTheDramAddressRegisters) {
  testing::PortTap tap = testing::TapCard(0x220);
  PokeCard(0xABCDE, 0x5A);
  EXPECT_EQ(tap.Writes(), W({{0x103, 0x43}, {0x104, 0xDE}, {0x105, 0xBC}, {0x103, 0x44}, {0x105, 0x0A},
                             {0x107, 0x5A}}));
  // Forgets the poke, so the counts below belong to the peek alone: the same five address writes,
  // then one read in place of the data write.
  tap.Clear();
  EXPECT_EQ(PeekCard(0xABCDE), 0x5A) << "the card's memory returns what was written";
  EXPECT_EQ(tap.Writes().size(), 5u);
  EXPECT_EQ(tap.CountReads(0x107), 1u);
  EXPECT_EQ(platform::TheMachine().Card()->Dram()[0xABCDE], 0x5A);
}

// The active register value is 0xC0 plus the voice count less one: 14 voices give 0xCD, and 32
// give 0xDF.
struct ResetCase {
  std::uint16_t channels;
  std::uint16_t voices;
  std::uint32_t dividend;
  std::uint8_t active_register;
};

// The song's channel count is raised to at least 14 voices, so 0, 4 and 14 channels share one
// result. Above that, each further voice slows the card's mixing rate, and the dividend grows to
// make up for it.
TEST_F(CardAccessTest, ResetRunsTheVoicesThatTheSongNeedsAtTheirRate) {
  const std::vector<ResetCase> cases = {
      {0, 14, 332'528, 0xCD}, {4, 14, 332'528, 0xCD}, {14, 14, 332'528, 0xCD}, {15, 15, 355'935, 0xCE},
      {20, 20, 474'580, 0xD3}, {32, 32, 759'819, 0xDF},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.channels);
    testing::PortTap tap = testing::TapCard(0x220);
    // ResetCard takes the channel count from the global Song, so it has to be set before the call.
    Song.PlayedChannelCount = c.channels;
    ResetCard();
    EXPECT_EQ(ActiveVoices(), c.voices);
    EXPECT_EQ(FrequencyDividend(), c.dividend);
    const std::vector<RegisterWrite> writes = tap.RegisterWrites();
    const auto active = std::find_if(writes.begin(), writes.end(), [](const RegisterWrite& w) { return w.reg == 0x0E; });
    // Ends the test if the register was never written, since the next line reads through the
    // iterator.
    ASSERT_NE(active, writes.end());
    EXPECT_EQ(active->value, c.active_register);
    // The active voices, and only they, get the ramp rate and the volume.
    std::size_t rates = 0;
    for (const RegisterWrite& w : writes) {
      if (w.reg == kVolumeRampRate) {
        EXPECT_EQ(w.value, 0x1F);
        EXPECT_LT(w.voice, c.voices);
        ++rates;
      }
      if (w.reg == kCurrentVolume) {
        EXPECT_EQ(w.value, 0x4E20);
      }
    }
    // Together with the bound on each voice number, the count catches both a voice left out and
    // one beyond the active range.
    EXPECT_EQ(rates, c.voices);
    EXPECT_EQ(platform::TheMachine().Card()->active_voices(), c.voices);
  }
}

// The DMA and interrupt settings have to be in place before the reset, which turns them into latch
// codes. The trace is then checked in parts: the reset register, the voice stops, the latch
// writes, and the reads that make up the pauses.
TEST_F(CardAccessTest, ResetSequenceStopsEveryVoiceAndProgramsTheLatches) {
  SetCardDma(5);
  SetCardIrq(11);
  testing::PortTap tap = testing::TapCard(0x220);
  Song.PlayedChannelCount = 7;
  ResetCard();
  const std::vector<RegisterWrite> writes = tap.RegisterWrites();
  ASSERT_GE(writes.size(), 2u);
  // Register 0x4C holds the chip in reset with 0 and lets it go with 1, and both come before any
  // other register write.
  EXPECT_EQ(writes[0], (RegisterWrite{0, 0x4C, 0x00, false}));
  EXPECT_EQ(writes[1], (RegisterWrite{0, 0x4C, 0x01, false}));
  // Every one of the 32 voices is stopped, from 31 down to 0.
  std::vector<std::uint8_t> stopped;
  for (const RegisterWrite& w : writes) {
    if (w.reg == kVoiceControl && w.value == kVoiceStop) stopped.push_back(w.voice);
  }
  ASSERT_EQ(stopped.size(), 32u);
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(stopped[i], 31 - i);
  // Bits 1 and 2, added to the run bit, enable the output and the card's interrupts. Only the
  // presence of this write is checked, not its place in the sequence.
  const auto run = std::find(writes.begin(), writes.end(), RegisterWrite{0, 0x4C, 0x07, false});
  EXPECT_NE(run, writes.end());

  std::vector<PortAccess> latches;
  // Port 0x0B leads to two latches, and bit 6 of the mix control chooses between them. The 3
  // written after mix value 0x03 is therefore the DMA code, and the 5 written after 0x43 is the
  // interrupt code, so the order of these writes carries meaning and is compared whole.
  for (const PortAccess& access : tap.Writes()) {
    if (access.port == kGf1MixControl || access.port == kGf1IrqDmaLatch || access.port == kGf1RegisterControl) {
      latches.push_back(access);
    }
  }
  // DMA 5 has latch code 3, interrupt 11 code 5; the last mix control
  // write turns the output on with the line input off.
  EXPECT_EQ(latches, W({{0x0F, 5}, {0x00, 3}, {0x0B, 0}, {0x0F, 0}, {0x00, 3}, {0x0B, 3}, {0x00, 0x43},
                        {0x0B, 5}, {0x00, 9}}));
  // The pauses are made of reads of the mix control port, so counting those reads measures their
  // length: two pauses of kResetPauseReads each.
  EXPECT_EQ(tap.CountReads(kGf1MixControl), 2u * kResetPauseReads);
  EXPECT_FALSE(DmaPrimed());
}

TEST_F(CardAccessTest, TheMixControlCarriesTheLineInAndMicrophoneSettings) {
  SetLineIn(1);
  SetMicIn(1);
  testing::PortTap tap = testing::TapCard(0x220);
  ResetCard();
  std::vector<std::uint8_t> mix;
  for (const PortAccess& access : tap.Writes()) {
    if (access.port == kGf1MixControl) mix.push_back(access.value);
  }
  ASSERT_FALSE(mix.empty());
  // Only the last write counts, because the reset passes through other mix values on its way.
  EXPECT_EQ(mix.back(), kMixLatchesOn | kMixMicOn) << "line input on (bit 0 clear), microphone on";
}

struct NoCardCase {
  const char* name;
  std::uint16_t port;
};

// The cases cover no port at all, one above the range, one inside it but off the 0x10 steps, and
// one just below it. Each card routine has to hold back by itself, as the test calls them
// directly, without asking CardPresent first.
TEST_F(CardAccessTest, WithoutAValidPortNothingTouchesAnyPort) {
  const std::vector<NoCardCase> cases = {{"port 0 (ULTRASND absent)", 0}, {"port 300h", 0x300},
                                         {"port 225h", 0x225}, {"port 200h", 0x200}};
  for (const NoCardCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetCardPort(c.port);
    SetCardDma(1);
    EXPECT_FALSE(CardPresent());
    // Watches the whole port space rather than one card's range, since a wrong base could send an
    // access anywhere.
    testing::PortTap tap = testing::TapEveryPort();
    ASSERT_TRUE(ScratchBuffer.Take());
    SetUploadByDma(true);
    Song.PlayedChannelCount = 8;
    ResetCard();
    SelectVoice(1);
    WriteRegister8(kVoiceControl, 0);
    WriteRegister16(kFrequencyControl, 1);
    WriteVoiceAddress(kLoopStartHigh, 1000);
    CardPause(kVoicePauseReads);
    PokeCard(10, 1);
    // The poke just before stored nothing, so the peek gives 0 rather than 1.
    EXPECT_EQ(PeekCard(10), 0);
    EXPECT_EQ(ReadRegister8(kIrqSource), 0);
    UploadSample(0, 1000, false, true);
    ScratchBuffer.Release();
    EXPECT_TRUE(tap.trace().empty()) << tap.trace().size() << " accesses";
    // The 8 channels set above are still raised to the minimum of 14.
    EXPECT_EQ(ActiveVoices(), 14) << "the song's voice count is still worked out";
  }
}

// Valid bases run from 0x210 to 0x260 in steps of 0x10, so 0x221 fails although it lies within the
// range.
TEST(CardSettingsTest, OnlyTheSixCardPortsCountAsACard) {
  const std::vector<std::pair<std::uint16_t, bool>> cases = {
      {0x000, false}, {0x200, false}, {0x210, true}, {0x220, true}, {0x230, true}, {0x240, true},
      {0x250, true},  {0x260, true},  {0x270, false}, {0x221, false}, {0x388, false}, {0xFFFF, false},
  };
  for (const auto& [port, present] : cases) {
    SetCardPort(port);
    EXPECT_EQ(CardPresent(), present) << std::hex << port;
  }
  // The port setting outlives the test and the loop leaves it at 0xFFFF, so a valid base is put
  // back for whatever runs next.
  SetCardPort(0x220);
}

}  // namespace
}  // namespace prism::player
