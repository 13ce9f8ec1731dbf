// Uploads into the card's memory: by port I/O with the sign flip, and by DMA
// with its priming transfer, its splits and its bounded wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/gf1.h"
#include "platform/machine.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/card_settings.h"
#include "player/dma_controller_ports.h"
#include "player/sample_upload.h"
#include "player/scratch_buffer.h"
#include "player/song_header.h"
#include "player_fixture.h"
#include "port_tap.h"

namespace prism::player {
namespace {

using testing::PortAccess;
using testing::RegisterWrite;

// Uploads patterns from the shared scratch buffer into the emulated card and checks both the bytes
// that arrive in its memory and the port writes that carried them. The fixture takes the buffer,
// picks the DMA channel and IRQ and resets the card, so each test starts unprimed and only chooses
// port I/O or DMA. Fill prepares the source, Dram reads the result, and Transfers and Counts turn
// port traces into comparable lists. Tests that count transfers usually send a small upload before
// attaching the taps, so that the priming transfer stays out of the trace.
class UploadTest : public testing::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(ScratchBuffer.Take());
    SetCardDma(1);
    SetCardIrq(11);
    Song.PlayedChannelCount = 4;
    ResetCard();
  }
  void TearDown() override {
    // The buffer is given back before the base class takes its environment down, the reverse of
    // the order in SetUp.
    ScratchBuffer.Release();
    PlayerTest::TearDown();
  }
  // Fills the scratch buffer with a pattern and keeps a copy of it.
  std::vector<std::uint8_t> Fill(std::size_t length) {
    std::vector<std::uint8_t> data(length);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: index 0 gives 0 and index
    // 256 gives 1, so data shifted by a whole 256-byte block is noticed.
    for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    std::copy(data.begin(), data.end(), ScratchBuffer.bytes().begin());
    return data;
  }
  // Returns a copy, so a later upload cannot change what was read. The range must lie inside the
  // card's memory, since nothing here checks it.
  std::vector<std::uint8_t> Dram(std::uint32_t address, std::size_t length) const {
    const auto dram = platform::TheMachine().Card()->Dram();
    return {dram.begin() + address, dram.begin() + address + static_cast<std::ptrdiff_t>(length)};
  }
  static std::vector<std::uint8_t> Inverted(std::vector<std::uint8_t> data) {
    for (std::uint8_t& byte : data) byte ^= 0x80;
    return data;
  }
  // The DMA transfers the trace shows: the card start address (42h) of each
  // "go" (41h with bit 0), and the counts loaded into the controller.
  struct Transfer {
    // The card address in units of 16 bytes, so an upload to 0x400 shows as 0x0040.
    std::uint16_t start;
    std::uint8_t control;
    friend bool operator==(const Transfer&, const Transfer&) = default;
  };
  // Remembers the latest start address and emits an entry only when a control write carries the go
  // bit. Control writes without that bit add nothing, and a start address written twice before a
  // go counts with its second value.
  static std::vector<Transfer> Transfers(const testing::PortTap& card) {
    std::vector<Transfer> transfers;
    std::uint16_t start = 0;
    for (const RegisterWrite& w : card.RegisterWrites()) {
      if (w.reg == kDmaStartAddress) start = w.value;
      if (w.reg == kDramDmaControl && (w.value & kDmaGo)) transfers.push_back({start, static_cast<std::uint8_t>(w.value)});
    }
    return transfers;
  }
  // The controller takes a count as two byte writes to one port, low byte first. Two neighbouring
  // writes to the channel's count port are joined into one value, which is the number of units
  // less one: 64 bytes show as 63.
  static std::vector<std::uint16_t> Counts(const testing::PortTap& controller, std::uint8_t channel) {
    std::vector<std::uint16_t> counts;
    const std::vector<PortAccess> writes = controller.Writes();
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
      if (writes[i].port == kDmaCountPort[channel] && writes[i + 1].port == kDmaCountPort[channel]) {
        counts.push_back(static_cast<std::uint16_t>(writes[i].value | (writes[i + 1].value << 8)));
        // Steps over the high byte as well, so that it is not paired with the low byte of a
        // following count.
        ++i;
      }
    }
    return counts;
  }
};

TEST_F(UploadTest, PortUploadFlipsBitSevenWhenAskedAndWritesFiveTimesPerByte) {
  SetUploadByDma(false);
  const std::vector<std::uint8_t> source = {0x00, 0x80, 0xFF};
  std::copy(source.begin(), source.end(), ScratchBuffer.bytes().begin());
  testing::PortTap tap = testing::TapCard(0x220);
  UploadSample(0x1000, 3, false, true);
  EXPECT_EQ(Dram(0x1000, 3), (std::vector<std::uint8_t>{0x80, 0x00, 0x7F}));
  // Per byte: register 43h with the address word, register 44h with its
  // high bits, then the byte: five OUTs, one of them 16 bits wide.
  const std::vector<PortAccess> writes = tap.Writes();
  // The tap sees six byte accesses per data byte because the 16-bit OUT appears as two: for 0x1000
  // that is 0x00 to 0x104 and 0x10 to 0x105.
  ASSERT_EQ(writes.size(), 3u * 6u);
  EXPECT_EQ(std::vector<PortAccess>(writes.begin(), writes.begin() + 6),
            (std::vector<PortAccess>{{0x103, 0x43, true}, {0x104, 0x00, true}, {0x105, 0x10, true},
                                     {0x103, 0x44, true}, {0x105, 0x00, true}, {0x107, 0x80, true}}));
  EXPECT_TRUE(tap.RegisterWrites().size() == 6u);

  // The source is copied in again so that the second upload does not depend on what the first one
  // left in the buffer.
  std::copy(source.begin(), source.end(), ScratchBuffer.bytes().begin());
  UploadSample(0x2000, 3, false, false);
  EXPECT_EQ(Dram(0x2000, 3), source) << "without the flag the bytes go as they are";
}

TEST_F(UploadTest, PortUploadOfOddLengthsIsNotRounded) {
  SetUploadByDma(false);
  Fill(101);
  // A marker directly behind the data: were 101 rounded up to 102, as DMA does with odd lengths,
  // it would be overwritten.
  PokeCard(0x3000 + 101, 0xEE);
  UploadSample(0x3000, 101, false, false);
  EXPECT_EQ(Dram(0x3000 + 101, 1)[0], 0xEE) << "the byte after the data is left alone";
}

// Priming is state that lasts from the first DMA upload to the next card reset. Two uploads
// therefore give three transfers, and one upload after the reset gives two.
TEST_F(UploadTest, DmaIsPrimedOnceAfterEachReset) {
  SetUploadByDma(true);
  Fill(64);
  testing::PortTap card = testing::TapCard(0x220);
  testing::PortTap controller = testing::TapDmaController();
  UploadSample(0x400, 64, false, false);
  EXPECT_TRUE(DmaPrimed());
  UploadSample(0x800, 64, false, false);
  // The priming transfer (2 units from physical 0 to card address 0), then
  // one transfer per upload.
  EXPECT_EQ(Transfers(card), (std::vector<Transfer>{{0x0000, 0x21}, {0x0040, 0x21}, {0x0080, 0x21}}));
  EXPECT_EQ(Counts(controller, 1), (std::vector<std::uint16_t>{1, 63, 63}));
  ResetCard();
  EXPECT_FALSE(DmaPrimed());
  // Drops the three earlier transfers from the trace, so the count below covers only what follows
  // the reset.
  card.Clear();
  UploadSample(0xC00, 64, false, false);
  EXPECT_EQ(Transfers(card).size(), 2u) << "primed again after the reset";
  EXPECT_FALSE(DmaFellBack());
}

TEST_F(UploadTest, DmaLandsTheDataWithTheCardsSignFlip) {
  SetUploadByDma(true);
  const std::vector<std::uint8_t> data = Fill(1'000);
  // The length is already even, so no rounding may occur and this marker has to survive.
  PokeCard(0x5000 + 1'000, 0x11);
  UploadSample(0x5000, 1'000, false, true);
  EXPECT_EQ(Dram(0x5000, 1'000), Inverted(data));
  EXPECT_EQ(Dram(0x5000 + 1'000, 1)[0], 0x11) << "the transfer ends at the (even) length";
}

TEST_F(UploadTest, AnOddDmaLengthGoesUpToEvenAndStopsAtTheGuardByte) {
  SetUploadByDma(true);
  Fill(201);
  // Set after Fill, which wrote only indexes 0 to 200. The length 201 goes up to 202, so this byte
  // travels too and must replace the 0x00 poked at its card position, while the 0x22 behind it
  // stays.
  ScratchBuffer.bytes()[201] = 0x99;
  PokeCard(0x6000 + 201, 0x00);
  PokeCard(0x6000 + 202, 0x22);
  UploadSample(0x6000, 201, false, false);
  EXPECT_EQ(Dram(0x6000 + 201, 1)[0], 0x99) << "one byte into the guard position";
  EXPECT_EQ(Dram(0x6000 + 202, 1)[0], 0x22) << "nothing past the guard byte";
}

// 65,535 goes up to 65,536, and the controller's count is one less, 0xFFFF, which still fits 16
// bits. That is why a single transfer is enough. The start 0x1000 is 0x10000 / 16, and 0xA1 is the
// usual 0x21 with bit 7 added for the sign flip.
TEST_F(UploadTest, A65535ByteDmaUploadIsRoundedTo65536AndMovedInOneTransfer) {
  SetUploadByDma(true);
  UploadSample(0x100, 2, false, false);  // primes
  const std::vector<std::uint8_t> data = Fill(65'535);
  ScratchBuffer.bytes()[65'535] = 0x5A;
  PokeCard(0x20000, 0x33);
  testing::PortTap card = testing::TapCard(0x220);
  testing::PortTap controller = testing::TapDmaController();
  UploadSample(0x10000, 65'535, false, true);
  EXPECT_EQ(Transfers(card), (std::vector<Transfer>{{0x1000, 0xA1}}));
  EXPECT_EQ(Counts(controller, 1), (std::vector<std::uint16_t>{0xFFFF}));
  std::vector<std::uint8_t> expected = data;
  // The byte added by rounding passes through the same transfer, so it is flipped as well: 0x5A
  // arrives as 0xDA.
  expected.push_back(0x5A);
  EXPECT_EQ(Dram(0x10000, 65'536), Inverted(expected));
  EXPECT_EQ(Dram(0x20000, 1)[0], 0x33) << "not one byte more";
}

// Zero is not an empty upload. A caller with nothing to load must not pass it, or a full 64 KB is
// written to the card.
TEST_F(UploadTest, ALength0UploadStandsFor65536Bytes) {
  SetUploadByDma(false);
  const std::vector<std::uint8_t> data = Fill(65'536);
  UploadSample(0x30000, 0, false, false);
  EXPECT_EQ(Dram(0x30000, 65'536), data);
}

TEST_F(UploadTest, A64KUploadAcrossABankIsSplitAtTheBank) {
  SetUploadByDma(true);
  UploadSample(0x100, 2, false, false);  // primes
  const std::vector<std::uint8_t> data = Fill(65'536);
  testing::PortTap card = testing::TapCard(0x220);
  // Only 32 bytes fit before the bank ends. The first transfer starts at 262,112 / 16 = 16,382,
  // and the other 65,504 bytes go from 262,144 / 16 = 16,384.
  UploadSample(262'144 - 32, 65'536, false, false);
  EXPECT_EQ(Transfers(card), (std::vector<Transfer>{{(262'144 - 32) / 16, 0x21}, {262'144 / 16, 0x21}}));
  EXPECT_EQ(Dram(262'144 - 32, 65'536), data);
}

TEST_F(UploadTest, ADmaUploadAcrossA256KBoundaryIsSplitThere) {
  SetUploadByDma(true);
  const std::vector<std::uint8_t> data = Fill(1'000);
  // This upload comes after Fill, so the test relies on it leaving the scratch buffer's contents
  // as they are.
  UploadSample(0x100, 2, false, false);  // primes
  testing::PortTap card = testing::TapCard(0x220);
  testing::PortTap controller = testing::TapDmaController();
  UploadSample(261'888, 1'000, false, false);
  // 256 bytes up to the boundary, then 744 from 262,144.
  EXPECT_EQ(Transfers(card), (std::vector<Transfer>{{261'888 / 16, 0x21}, {262'144 / 16, 0x21}}));
  EXPECT_EQ(Counts(controller, 1), (std::vector<std::uint16_t>{255, 743}));
  EXPECT_EQ(Dram(261'888, 1'000), data);
}

// The last byte lands on 262,143, the final one of the bank. A comparison off by one at the
// boundary would show up here as a second transfer.
TEST_F(UploadTest, ATransferThatEndsAtTheBoundaryIsNotSplit) {
  SetUploadByDma(true);
  const std::vector<std::uint8_t> data = Fill(256);
  UploadSample(0x100, 2, false, false);
  testing::PortTap card = testing::TapCard(0x220);
  UploadSample(261'888, 256, false, false);
  EXPECT_EQ(Transfers(card).size(), 1u);
  EXPECT_EQ(Dram(261'888, 256), data);
}

TEST_F(UploadTest, SixteenBitChannelsCountWordsAtHalfTheAddress) {
  platform::MachineSettings settings = DefaultSettings();
  settings.ultrasnd = "220,5,5,11,7";
  Reboot(settings);
  // The reboot starts a new machine environment, so the buffer, the DMA channel and the card reset
  // from SetUp are all done again before the upload mode is chosen.
  ASSERT_TRUE(ScratchBuffer.Take());
  SetCardDma(5);
  ResetCard();
  SetUploadByDma(true);
  const std::vector<std::uint8_t> data = Fill(1'000);
  UploadSample(0x40000, 2, true, false);  // primes
  testing::PortTap card = testing::TapCard(0x220);
  testing::PortTap controller = testing::TapDmaController();
  // The translation keeps the 256 KB bank and halves only the offset within it: 0x20 becomes 0x10,
  // and 0x40010 / 16 is the 0x4001 expected. The bits 0x04 and 0x40 do not occur in the channel 1
  // transfers of the other tests.
  UploadSample(0x40020, 1'000, true, true);
  // Card address translated for the 16-bit channel: 40020h -> 40010h.
  EXPECT_EQ(Transfers(card), (std::vector<Transfer>{{0x4001, 0x21 | 0x04 | 0x40 | 0x80}}));
  // 1,000 bytes are 500 words, and the count is one less.
  EXPECT_EQ(Counts(controller, 5), (std::vector<std::uint16_t>{499}));
  const std::vector<PortAccess> writes = controller.Writes();
  const auto address = std::find_if(writes.begin(), writes.end(),
                                    [](const PortAccess& w) { return w.port == kDmaAddressPort[5]; });
  ASSERT_NE(address, writes.end());
  // A 16-bit channel is programmed with a word address, so the physical address is halved. Its low
  // 16 bits go out as two writes to one port, low byte first.
  const std::uint32_t word_address = ScratchBuffer.physical_address() >> 1;
  EXPECT_EQ(address->value, word_address & 0xFF);
  EXPECT_EQ((address + 1)->value, (word_address >> 8) & 0xFF);
  // 16-bit data: the sign flip is on the high byte of each word.
  std::vector<std::uint8_t> expected = data;
  // Words are stored low byte first, so the high bytes are at the odd indexes.
  for (std::size_t i = 1; i < expected.size(); i += 2) expected[i] ^= 0x80;
  EXPECT_EQ(Dram(0x40020, 1'000), expected);
}

// A controller that never reports a terminal count.
class SilentController : public platform::PortDevice {
 public:
  // Zero in the status leaves the terminal count bits clear, so a wait for the end of a transfer
  // can finish only by its own limit.
  std::uint8_t Read(std::uint16_t) override { return 0; }
  void Write(std::uint16_t, std::uint8_t) override {}
};

TEST_F(UploadTest, WithoutATerminalCountTheUploadFallsBackToPortIo) {
  SilentController silent;
  // Takes over the low ports, where the controller of channel 1 is. The device is a local object,
  // so the claim has to be released before the test returns. The checks below are EXPECT and not
  // ASSERT, which would leave early and skip the release.
  platform::TheMachine().Ports().Claim(0x00, 0x10, &silent);
  SetUploadByDma(true);
  const std::vector<std::uint8_t> first = Fill(300);
  UploadSample(0x7000, 300, false, true);
  EXPECT_TRUE(DmaFellBack());
  // The fallback has to deliver the whole sample, with the sign flipped exactly once.
  EXPECT_EQ(Dram(0x7000, 300), Inverted(first));
  // Attached only after the failed attempt, so a transfer in this trace would mean that DMA was
  // tried again.
  testing::PortTap card = testing::TapCard(0x220);
  const std::vector<std::uint8_t> second = Fill(100);
  UploadSample(0x8000, 100, false, true);
  EXPECT_TRUE(Transfers(card).empty()) << "once given up, DMA is not tried again in this load";
  EXPECT_EQ(Dram(0x8000, 100), Inverted(second));
  platform::TheMachine().Ports().Release(&silent);
}

// Asking for DMA is not enough: with channel 2 the upload goes by port I/O. The controller's trace
// stays empty and the data still arrives complete.
TEST_F(UploadTest, UploadByDmaNeedsAChannelTheCardCanUse) {
  SetCardDma(2);
  SetUploadByDma(true);
  const std::vector<std::uint8_t> data = Fill(50);
  testing::PortTap controller = testing::TapDmaController();
  UploadSample(0x9000, 50, false, false);
  EXPECT_TRUE(controller.trace().empty());
  EXPECT_EQ(Dram(0x9000, 50), data);
}

}  // namespace
}  // namespace prism::player
