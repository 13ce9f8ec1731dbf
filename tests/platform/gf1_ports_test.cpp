/*
 * Checks which I/O ports the card answers, what its registers read back, and that a 16-bit data
 * write ends like its two byte writes. The stray-port test plants known values, writes to a port
 * outside the card and compares snapshots taken before and after. The read-back tests write
 * through the ports and compare with the bits the card keeps. The word test builds the same
 * starting state twice, writes the value once as a word and once as bytes, and compares everything
 * it can collect. Register access goes through a shared register select, so the order of calls
 * matters throughout.
 */
#include <vector>

#include "gf1_test_fixture.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using platform::In8;
using platform::Out16;
using platform::Out8;

class Gf1Ports : public Gf1Test, public ::testing::WithParamInterface<std::uint16_t> {
 public:
  // Values a stray write could disturb. The defaulted comparison takes in each field, so a field
  // added here is compared without further changes, but Take() has to fill it.
  struct Snapshot {
    std::uint8_t voice_select, register_select, memory_byte, dram_high;
    std::uint16_t dram_low, frequency;
    std::uint8_t mix_probe;

    bool operator==(const Snapshot&) const = default;
  };
  // The register select is saved before the first register read moves it and written back at the
  // end, so a snapshot taken before the stray access leaves the selection as the test set it.
  Snapshot Take() {
    Snapshot snapshot{};
    snapshot.voice_select = In8(Port(platform::kGf1VoiceSelect));
    snapshot.register_select = In8(Port(platform::kGf1RegisterSelect));
    snapshot.memory_byte = In8(Port(platform::kGf1DramData));
    // Reading registers changes the register select; put it back.
    snapshot.dram_low = Read16(platform::kGf1DramAddressLow);
    snapshot.dram_high = Read8(platform::kGf1DramAddressHigh);
    snapshot.frequency = Read16(platform::kGf1ReadOffset | platform::kGf1FrequencyControl);
    // This port returns the last byte written to the timer index, 04h in the test below, so a
    // stray write that lands there shows up.
    snapshot.mix_probe = In8(Port(platform::kGf1TimerEcho));
    Out8(Port(platform::kGf1RegisterSelect), snapshot.register_select);
    return snapshot;
  }
};

TEST_P(Gf1Ports, PortOutsideTheCardReachesNothing) {
  const std::uint16_t port = GetParam();
  ResetCard(14);
  Poke(0x4321, 0x99);
  SelectVoice(6);
  // The planted values are nonzero, so that the closing stray write of 0 changes them if it
  // reaches voice select, frequency or timer index.
  Write16(platform::kGf1FrequencyControl, 0x1234);
  Out8(Port(platform::kGf1TimerIndex), 0x04);
  Out8(Port(platform::kGf1RegisterSelect), platform::kGf1DramAddressLow);
  const Snapshot before = Take();

  Out8(port, 0xA5);
  Out8(port, 0x00);
  // A port that nothing answers reads as FFh. The read comes before the second snapshot, so a side
  // effect of reading is caught as well.
  EXPECT_EQ(In8(port), 0xFF) << std::hex << port;
  EXPECT_TRUE(Take() == before) << std::hex << port;
  EXPECT_EQ(Peek(0x4321), 0x99);
}

// Around the card at 220h: the gaps of its two port blocks, and the same
// offsets of the other bases.
INSTANTIATE_TEST_SUITE_P(Ports, Gf1Ports,
                         ::testing::Values(0x221, 0x222, 0x223, 0x224, 0x225, 0x227, 0x22C, 0x22D, 0x22E, 0x230,
                                           0x300, 0x301, 0x306, 0x308, 0x312, 0x313, 0x315, 0x317, 0x342, 0x347,
                                           0x246, 0x210, 0x21F),
                         [](const auto& info) {
                           const auto port = static_cast<std::uint32_t>(info.param);
                           return prism::testing::CaseName("Port", prism::testing::Hex{port});
                         });

TEST_F(Gf1Ports, RegisterSelectAndVoiceSelectReadBack) {
  Out8(Port(platform::kGf1VoiceSelect), 0xFF);
  // Five bits are kept, enough for voices 0 to 31.
  EXPECT_EQ(In8(Port(platform::kGf1VoiceSelect)), 0x1F);
  Out8(Port(platform::kGf1RegisterSelect), 0x8F);
  EXPECT_EQ(In8(Port(platform::kGf1RegisterSelect)), 0x8F);
  // 2x0 cannot be read; 2xA echoes 2x8.
  EXPECT_EQ(In8(Port(platform::kGf1MixControl)), 0xFF);
  Out8(Port(platform::kGf1TimerIndex), 0x5C);
  EXPECT_EQ(In8(Port(platform::kGf1TimerEcho)), 0x5C);
}

TEST_F(Gf1Ports, VoiceRegistersReadBackAtEightyHex) {
  ResetCard(14);
  SelectVoice(9);
  // Addresses are passed with 9 fraction bits below the sample address, so 12345h is shifted up by
  // 9 and the fraction filled with ones to show which bits survive.
  WriteAddress(platform::kGf1LoopStartHigh, 0x12345u << 9 | 0x1FF);
  WriteAddress(platform::kGf1LoopEndHigh, 0xFEDCBu << 9 | 0x1FF);
  WriteAddress(platform::kGf1PositionHigh, 0x54321u << 9 | 0x1AB);
  Write16(platform::kGf1FrequencyControl, 0x0C2E);
  Write8(platform::kGf1RampRate, 0x5F);
  Write8(platform::kGf1RampStart, 0x12);
  Write8(platform::kGf1RampEnd, 0xE0);
  Write16(platform::kGf1CurrentVolume, 0xABCF);
  Write8(platform::kGf1PanPosition, 0x0B);
  const std::uint8_t r = platform::kGf1ReadOffset;
  // The high register holds the address from bit 7 up, here 246h. The low one holds the other 7
  // bits above the fraction: 45h << 9 | 1FFh is 8BFFh, which reads back as 8BE0h.
  EXPECT_EQ(Read16(r | platform::kGf1LoopStartHigh), 0x12345 >> 7);
  // Loop boundaries keep 4 fraction bits, the position all 9.
  EXPECT_EQ(Read16(r | platform::kGf1LoopStartLow), ((0x12345 & 0x7F) << 9 | 0x1FF) & 0xFFE0);
  EXPECT_EQ(Read16(r | platform::kGf1LoopEndHigh), 0xFEDCB >> 7);
  EXPECT_EQ(Read16(r | platform::kGf1LoopEndLow), ((0xFEDCB & 0x7F) << 9 | 0x1FF) & 0xFFE0);
  EXPECT_EQ(ReadPosition(), 0x54321u << 9 | 0x1AB);
  EXPECT_EQ(Read16(r | platform::kGf1FrequencyControl), 0x0C2E);
  EXPECT_EQ(Read8(r | platform::kGf1RampRate), 0x5F);
  EXPECT_EQ(Read8(r | platform::kGf1RampStart), 0x12);
  EXPECT_EQ(Read8(r | platform::kGf1RampEnd), 0xE0);
  // Bits 3-0 of the volume are not kept.
  EXPECT_EQ(Read16(r | platform::kGf1CurrentVolume), 0xABC0);
  EXPECT_EQ(Read8(r | platform::kGf1PanPosition), 0x0B);
  // Another voice keeps its own.
  SelectVoice(10);
  EXPECT_EQ(Read16(r | platform::kGf1FrequencyControl), 0);
}

// A word to 3x4 is the card's to take in one go: it has to end as the low
// byte to 3x4 and then the high byte to 3x5 end, in every register (the
// 16-bit ones keep both halves, the 8-bit ones the high byte alone, the
// reset, DMA and voice controls act once), over a voice whose registers
// all hold something already.
class Gf1WordWrites : public Gf1Test, public ::testing::WithParamInterface<std::uint8_t> {
 public:
  // Runs before each of the two ways of writing, so both start from the same card and differ only
  // in how the value arrives.
  void SetUpVoice() {
    ResetCard(20);
    // Zeroed explicitly, so that a value an earlier pass wrote to one of these does not carry over
    // into the next.
    for (const std::uint8_t reg : {platform::kGf1DmaControl, platform::kGf1TimerControl, platform::kGf1SamplingControl}) {
      Write8(reg, 0);
    }
    Write16(platform::kGf1DmaStart, 0x2468);
    Write16(platform::kGf1DramAddressLow, 0x1357);
    Write8(platform::kGf1DramAddressHigh, 0x0A);
    SelectVoice(5);
    WriteAddress(platform::kGf1LoopStartHigh, 0x12345u << 9 | 0x1FF);
    WriteAddress(platform::kGf1LoopEndHigh, 0xFEDCBu << 9 | 0x0AB);
    WriteAddress(platform::kGf1PositionHigh, 0x54321u << 9 | 0x155);
    Write16(platform::kGf1FrequencyControl, 0x7E82);
    Write16(platform::kGf1CurrentVolume, 0x9ABC);
    for (const std::uint8_t reg : {platform::kGf1RampRate, platform::kGf1RampStart, platform::kGf1RampEnd,
                                   platform::kGf1PanPosition}) {
      // Adding the register number gives each of the four its own value, 37h for register 06h, so
      // a write that lands in the wrong one is visible.
      Write8(reg, static_cast<std::uint8_t>(0x31 + reg));
    }
    // Must stay last: the writes above move the register select, and the test writes straight to
    // the data ports.
    Out8(Port(platform::kGf1RegisterSelect), GetParam());
  }
  // Takes in the other voices too, so a write that spills out of voice 5 is noticed. The registers
  // are read last and in a fixed order, which keeps any effect of reading the same for both
  // passes.
  std::vector<std::uint32_t> State() {
    std::vector<std::uint32_t> state;
    for (const platform::Gf1Voice& voice : Card().Voices()) {
      state.insert(state.end(), {voice.control, voice.frequency, voice.start_fx9, voice.end_fx9, voice.ramp_rate,
                                 voice.ramp_start, voice.ramp_end, voice.volume, voice.position_fx9, voice.pan,
                                 voice.ramp_control});
    }
    state.push_back(static_cast<std::uint32_t>(Card().active_voices()));
    state.push_back(In8(Port(platform::kGf1IrqStatus)));
    for (std::uint8_t reg = platform::kGf1DmaControl; reg <= platform::kGf1Reset; ++reg) state.push_back(Read16(reg));
    return state;
  }
};

TEST_P(Gf1WordWrites, EndAsTheirTwoBytes) {
  // All bits clear, all bits set, and two values with unlike halves, which expose swapped bytes.
  for (const std::uint16_t value : {0x0000, 0xA5C3, 0x3C5A, 0xFFFF}) {
    SetUpVoice();
    Out16(Port(platform::kGf1DataLow), value);
    const std::vector<std::uint32_t> by_word = State();
    SetUpVoice();
    // Low byte first: A5C3h goes out as C3h to the low port and then A5h to the high port, which
    // is the one an 8-bit register keeps.
    Out8(Port(platform::kGf1DataLow), static_cast<std::uint8_t>(value & 0xFF));
    Out8(Port(platform::kGf1DataHigh), static_cast<std::uint8_t>(value >> 8));
    EXPECT_EQ(by_word, State()) << std::hex << "register " << unsigned{GetParam()} << ", word " << value;
  }
}

// Every voice register and every global one, and registers with no meaning.
INSTANTIATE_TEST_SUITE_P(Registers, Gf1WordWrites,
                         ::testing::Values(0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                           0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
                                           0x49, 0x4A, 0x4B, 0x4C, 0x8F),
                         [](const auto& info) {
                           return prism::testing::CaseName("Register", prism::testing::Hex{unsigned{info.param}});
                         });

}  // namespace
}  // namespace prism::testing
