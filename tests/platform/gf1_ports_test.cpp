#include <vector>

#include "gf1_test_fixture.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using platform::In8;
using platform::Out8;

class Gf1Ports : public Gf1Test, public ::testing::WithParamInterface<std::uint16_t> {
 public:
  struct Snapshot {
    std::uint8_t voice_select, register_select, memory_byte, dram_high;
    std::uint16_t dram_low, frequency;
    std::uint8_t mix_probe;

    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() {
    Snapshot snapshot{};
    snapshot.voice_select = In8(Port(platform::kGf1VoiceSelect));
    snapshot.register_select = In8(Port(platform::kGf1RegisterSelect));
    snapshot.memory_byte = In8(Port(platform::kGf1DramData));
    // Reading registers changes the register select; put it back.
    snapshot.dram_low = Read16(platform::kGf1DramAddressLow);
    snapshot.dram_high = Read8(platform::kGf1DramAddressHigh);
    snapshot.frequency = Read16(platform::kGf1ReadOffset | platform::kGf1FrequencyControl);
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
  Write16(platform::kGf1FrequencyControl, 0x1234);
  Out8(Port(platform::kGf1TimerIndex), 0x04);
  Out8(Port(platform::kGf1RegisterSelect), platform::kGf1DramAddressLow);
  const Snapshot before = Take();

  Out8(port, 0xA5);
  Out8(port, 0x00);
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

}  // namespace
}  // namespace prism::testing
