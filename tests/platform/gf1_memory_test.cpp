/*
 * Checks the card's memory by two routes: single bytes through the address and data registers, and
 * blocks sent by the DMA controller. Upload programs both the controller and the card, then waits
 * for terminal count, and the tests read the card's memory back byte by byte. One test also plays
 * an uploaded sample, which ties the transfer's addressing to the voice's. Several checks expect 0
 * next to the written bytes, so they need card memory that starts out cleared.
 */
#include <ostream>
#include <vector>

#include "gf1_test_fixture.h"
#include "platform/dma_ports.h"
#include "platform/gf1_ultrasnd.h"
#include "platform/gf1_voice.h"
#include "platform/segment.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using platform::In8;
using platform::Out8;

class Gf1Memory : public Gf1Test {};

TEST_F(Gf1Memory, PokeThenPeekRoundTripsAcrossTheMegabyte) {
  const std::vector<std::uint32_t> addresses = {0x00000, 0x00001, 0x0FFFF, 0x10000, 0x3FFFF,
                                                0x40000, 0x7FFFE, 0xABCDE, 0xC0001, 0xFFFFF};
  // Each address gets its own value, 11h up to AAh, so an aliased address would read back another
  // one's byte. The pair 0FFFFh and 10000h lies on either side of the carry out of the low address
  // register.
  for (std::size_t i = 0; i < addresses.size(); ++i) Poke(addresses[i], static_cast<std::uint8_t>(0x11 * (i + 1)));
  // Read back only after all writes, so that no two addresses alias.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    EXPECT_EQ(Peek(addresses[i]), static_cast<std::uint8_t>(0x11 * (i + 1))) << std::hex << addresses[i];
  }
  EXPECT_EQ(Peek(0x00002), 0);
}

TEST_F(Gf1Memory, AddressRegistersHoldTwentyBitsWithoutIncrement) {
  // 44h keeps only address bits 19-16.
  Write16(platform::kGf1DramAddressLow, 0x1234);
  // F5h loses its upper four bits, so the address becomes 51234h.
  Write8(platform::kGf1DramAddressHigh, 0xF5);
  Out8(Port(platform::kGf1DramData), 0x77);
  Out8(Port(platform::kGf1DramData), 0x78);
  EXPECT_EQ(Read16(platform::kGf1DramAddressLow), 0x1234);
  EXPECT_EQ(Read8(platform::kGf1DramAddressHigh), 0x05);
  // The second write went to the same byte.
  EXPECT_EQ(Peek(0x51234), 0x78);
  EXPECT_EQ(Peek(0x51235), 0x00);
}

// The width of the channel and the width of the data vary separately: channel 3 carries 16-bit
// data and channel 7 carries 8-bit data. The length is in bytes and has to be even on channels 4
// to 7, which move words. The card address must be above 0, because the byte before it is checked
// too.
struct UploadCase {
  const char* name;
  int channel;
  bool data16;
  bool invert;
  std::uint32_t card_address;
  std::uint32_t length;
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class Gf1DmaUpload : public Gf1Test, public ::testing::WithParamInterface<UploadCase> {
 public:
  // The player's transfer: program the controller for the buffer, name the
  // card address, start the card, wait for terminal count.
  void Upload(const platform::Segment& buffer, int channel, std::uint32_t card_address, std::uint32_t length,
              std::uint8_t flags, bool extra_unit = false) {
    // Channels 4 to 7 belong to the second controller, which has its own ports and counts
    // addresses and lengths in words.
    const bool wide = channel >= 4;
    const std::uint16_t mask_port = wide ? 0xD4 : platform::kDmaSingleMask;
    const std::uint16_t mode_port = wide ? 0xD6 : platform::kDmaMode;
    const std::uint16_t flip_port = wide ? 0xD8 : platform::kDmaClearFlipFlop;
    const std::uint16_t status_port = wide ? 0xD0 : platform::kDmaStatusCommand;
    // Channel 5 gives address port C4h and count port C6h; channel 1 gives 2 and 3.
    const std::uint16_t address_port = wide ? static_cast<std::uint16_t>(0xC0 + 4 * (channel - 4)) : static_cast<std::uint16_t>(2 * channel);
    const std::uint16_t count_port = static_cast<std::uint16_t>(address_port + (wide ? 2 : 1));
    const std::uint32_t physical = std::uint32_t{buffer.paragraph()} << 4;
    // A wide channel takes bits 16-1 of the physical address: 23450h becomes 1A28h, and the page
    // register supplies the bits above.
    const std::uint32_t address = wide ? (physical >> 1) & 0xFFFF : physical & 0xFFFF;
    const std::uint32_t units = wide ? length / 2 : length;
    // The controller moves one unit more than its count, so 2,048 bytes on channel 5 are 1,024
    // words and a count of 1,023.
    const std::uint32_t count = extra_unit ? units : units - 1;
    const std::uint8_t line = static_cast<std::uint8_t>(channel & 3);

    // Latches on, DMA latch selected, line output on.
    Out8(Port(platform::kGf1MixControl), 0x09);
    Out8(Port(platform::kGf1LatchData), platform::DmaLatchCode(static_cast<std::uint8_t>(channel)));
    // The channel stays masked while it is programmed, so no request can run on a half-written
    // address or count.
    Out8(mask_port, static_cast<std::uint8_t>(0x04 | line));
    // Address and count each go through an 8-bit port in two writes; clearing the flip-flop makes
    // the first of them the low byte.
    Out8(flip_port, 0);
    Out8(mode_port, static_cast<std::uint8_t>(0x48 | line));
    Out8(address_port, static_cast<std::uint8_t>(address & 0xFF));
    Out8(address_port, static_cast<std::uint8_t>(address >> 8));
    Out8(count_port, static_cast<std::uint8_t>(count & 0xFF));
    Out8(count_port, static_cast<std::uint8_t>(count >> 8));
    Out8(platform::kDmaPagePort[channel], static_cast<std::uint8_t>(physical >> 16));
    Out8(mask_port, line);
    const std::uint32_t named = wide ? platform::TranslateForWideSamples(card_address) : card_address;
    // The register holds the address divided by 16, so the low four bits are lost and the cases
    // use addresses that have them clear.
    Write16(platform::kGf1DmaStart, static_cast<std::uint16_t>(named >> 4));
    // This write starts the card and so comes after the controller is ready. Channel & 4 tells the
    // card that the channel is wide, while the flags describe the data.
    Write8(platform::kGf1DmaControl, static_cast<std::uint8_t>(0x21 | (channel & 4) | flags));
    // The limit turns a transfer that never ends into a failed check instead of a hang.
    int polls = 0;
    while ((In8(status_port) & (1u << line)) == 0 && polls < 10) ++polls;
    EXPECT_LT(polls, 10) << "no terminal count";
  }
};

TEST_P(Gf1DmaUpload, LandsAtTheCardAddress) {
  const UploadCase& c = GetParam();
  platform::Segment buffer;
  // The 64 bytes past the length are filled as well, so a transfer that ran too long would leave a
  // nonzero byte where 0 is expected below.
  for (std::uint32_t i = 0; i < c.length + 64; ++i) buffer[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::uint8_t flags = static_cast<std::uint8_t>((c.data16 ? platform::kDmaData16Bit : 0) | (c.invert ? platform::kDmaInvertMsb : 0));
  Upload(buffer, c.channel, c.card_address, c.length, flags);

  // The terminal count shows in 2x6 and in 41h, and reading 41h clears it.
  EXPECT_NE(In8(Port(platform::kGf1IrqStatus)) & platform::kStatusDmaTc, 0) << c.name;
  EXPECT_NE(Read8(platform::kGf1DmaControl) & platform::kDmaTcPending, 0) << c.name;
  EXPECT_EQ(Read8(platform::kGf1DmaControl) & platform::kDmaTcPending, 0) << c.name;
  EXPECT_EQ(In8(Port(platform::kGf1IrqStatus)) & platform::kStatusDmaTc, 0) << c.name;

  for (std::uint32_t i = 0; i < c.length; ++i) {
    std::uint8_t expected = buffer[static_cast<std::uint16_t>(i)];
    // Inversion flips every byte of 8-bit data, the high byte of 16-bit data.
    if (c.invert && (!c.data16 || (i & 1) != 0)) expected ^= 0x80;
    ASSERT_EQ(Peek(c.card_address + i), expected) << c.name << " byte " << i;
  }
  EXPECT_EQ(Peek(c.card_address + c.length), 0) << c.name;
  EXPECT_EQ(Peek(c.card_address - 1), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Uploads, Gf1DmaUpload,
    ::testing::Values(UploadCase{"channel 1, 8-bit", 1, false, false, 0x01000, 1000},
                      UploadCase{"channel 1, 8-bit inverted", 1, false, true, 0x02000, 1000},
                      UploadCase{"channel 3, 16-bit data inverted", 3, true, true, 0x40020, 512},
                      UploadCase{"channel 5, 16-bit", 5, true, false, 0x41000, 2048},
                      UploadCase{"channel 5, 16-bit inverted", 5, true, true, 0x80020, 512},
                      UploadCase{"channel 6, upper half of a bank", 6, true, true, 0xE0000, 1024},
                      UploadCase{"channel 7, 8-bit data inverted", 7, false, true, 0xC0040, 256}),
    prism::testing::ByCaseName());

TEST_F(Gf1DmaUpload, CountOfTheUnitsItselfMovesOneUnitMore) {
  platform::Segment buffer;
  for (int i = 0; i < 64; ++i) buffer[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
  // 16 bytes are 8 words; a count of 8 instead of 7 moves 9 words, so 18 bytes arrive.
  Upload(buffer, 5, 0x20000, 16, platform::kDmaData16Bit, /*extra_unit=*/true);
  for (std::uint32_t i = 0; i < 18; ++i) EXPECT_EQ(Peek(0x20000 + i), 0xA0 + i) << i;
  EXPECT_EQ(Peek(0x20000 + 18), 0);
}

TEST_F(Gf1DmaUpload, UploadedSixteenBitSamplePlays) {
  platform::Segment buffer;
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 64; ++i) {
    // The ramp runs from -28,000 to 28,700, within 16 bits, and neighbours differ by 900, so a
    // sample out of place by one fails the tolerance of 1.
    samples.push_back(static_cast<std::int16_t>(i * 900 - 28000));
    buffer[static_cast<std::uint16_t>(2 * i)] = static_cast<std::uint8_t>(samples.back() & 0xFF);
    buffer[static_cast<std::uint16_t>(2 * i + 1)] = static_cast<std::uint8_t>((samples.back() >> 8) & 0xFF);
  }
  ResetCard(14);
  Upload(buffer, 5, 0x41000, 128, platform::kDmaData16Bit);
  // A 16-bit voice counts its addresses in words, so the 128 bytes span 64 addresses and the last
  // is word_address + 63.
  const std::uint32_t word_address = platform::TranslateForWideSamples(0x41000);
  StartVoice(0, {.start = word_address, .end = word_address + 63, .position = word_address, .control = platform::kVoice16Bit});
  TakeOutput();
  AdvanceFrames(63);
  const Output output = TakeOutput();
  for (std::size_t i = 0; i < 63; ++i) EXPECT_NEAR(output.left(i), samples[i] * 511.0 / 512.0, 1.0) << i;
}

TEST_F(Gf1DmaUpload, WithoutADmaLatchNothingMoves) {
  platform::Segment buffer;
  buffer[0] = 0x42;
  Out8(Port(platform::kGf1MixControl), 0x0B);
  Out8(Port(platform::kGf1LatchData), 0);
  // 100h names card address 1000h, the byte looked at below.
  Write16(platform::kGf1DmaStart, 0x100);
  Write8(platform::kGf1DmaControl, 0x21);
  EXPECT_EQ(Peek(0x1000), 0);
  // The controller's own count shows that no unit moved at all, which an unchanged byte alone
  // could not.
  EXPECT_EQ(platform::TheMachine().Dma().units_moved(), 0u);
}

}  // namespace
}  // namespace prism::testing
