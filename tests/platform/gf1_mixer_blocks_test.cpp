// The voice engine mixes long runs of frames in vector stretches and single
// frames one at a time; a run mixed in one call has to give the same float
// sums, bit for bit, and leave the voice in the same state as the same
// frames mixed one call per frame.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "platform/gf1_mixer.h"
#include "platform/gf1_ports.h"
#include "platform/gf1_voice.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using namespace platform;

constexpr std::uint32_t kFrames = 1500;

struct BlockCase {
  const char* name;
  std::uint8_t control;
  std::uint16_t frequency;
  std::uint32_t start;  // sample addresses (words for 16-bit voices)
  std::uint32_t end;
  std::uint32_t position;
  std::uint8_t ramp_rate;
  std::uint8_t ramp_control;
  std::uint8_t pan = 5;
  std::uint16_t volume = 0x900;
};

constexpr std::uint8_t kRampTurns = kRampLoop | kRampBidirectional;

// Slow and fast steps both ways, loops near the top of memory and across
// the end of a 16-bit half bank, ramps that turn inside a chunk, steps
// long enough that eight frames span most of 64 bytes, the far pans,
// volumes from silence.
const BlockCase kCases[] = {
    {"8-bit forward, 0.4 a frame", kVoiceLoop, 0x01A0, 100, 4000, 137, 0x05, kRampTurns},
    {"8-bit forward, 3.9 a frame", kVoiceLoop, 0x0F9E, 100, 4000, 137, 0x3F, kRampTurns},
    {"8-bit forward, 12 a frame", kVoiceLoop, 0x3000, 100, 9000, 137, 0x01, kRampTurns},
    {"8-bit backward, 2.2 a frame", kVoiceLoop | kVoiceBackward, 0x08E4, 100, 4000, 3999, 0x08, kRampTurns},
    {"8-bit ping-pong, 1.1 a frame", kVoiceLoop | kVoiceBidirectional, 0x0466, 100, 700, 300, 0x48, kRampTurns},
    {"8-bit at the top of memory", kVoiceLoop, 0x0400, 0xFFF00, 0xFFFFF, 0xFFF10, 0x03, kRampTurns},
    {"8-bit one-shot that stops", 0, 0x0300, 100, 600, 120, 0x02, kRampTurns},
    {"8-bit slow ramp", kVoiceLoop, 0x0400, 100, 4000, 100, 0x81, kRampTurns},
    {"8-bit ramp standing", kVoiceLoop, 0x0500, 100, 4000, 100, 0x10, kRampStopped},
    {"16-bit forward, 0.8 a frame", kVoiceLoop | kVoice16Bit, 0x0330, 0x40064, 0x40FA0, 0x40080, 0x04, kRampTurns},
    {"16-bit forward, 1.6 a frame", kVoiceLoop | kVoice16Bit, 0x0666, 0x40064, 0x40FA0, 0x40080, 0x07, kRampTurns},
    {"16-bit forward, 2.3 a frame", kVoiceLoop | kVoice16Bit, 0x0924, 0x40064, 0x40FA0, 0x40080, 0x02, kRampTurns},
    {"16-bit backward, 1.3 a frame", kVoiceLoop | kVoice16Bit | kVoiceBackward, 0x0520, 0x40064, 0x40FA0, 0x40F00,
     0x06, kRampTurns},
    {"16-bit ping-pong, 0.6 a frame", kVoiceLoop | kVoice16Bit | kVoiceBidirectional, 0x0266, 0x40064, 0x40200,
     0x40100, 0x44, kRampTurns},
    {"16-bit across the half bank end", kVoiceLoop | kVoice16Bit, 0x0400, 0x5FF00, 0x60100, 0x5FF80, 0x03,
     kRampTurns},
    {"16-bit at the top of memory", kVoiceLoop | kVoice16Bit, 0x0400, 0xDFF00, 0xDFFFF, 0xDFF10, 0x03, kRampTurns},
    {"8-bit forward, 12 a frame, fast ramp", kVoiceLoop, 0x3000, 100, 9000, 137, 0x3F, kRampTurns},
    {"8-bit forward, 6.5 a frame", kVoiceLoop, 0x1A00, 100, 9000, 137, 0x05, kRampTurns},
    {"8-bit backward, 7.9 a frame, slow ramp", kVoiceLoop | kVoiceBackward, 0x1F9E, 100, 9000, 8999, 0x42, kRampTurns},
    {"16-bit backward, 3.5 a frame", kVoiceLoop | kVoice16Bit | kVoiceBackward, 0x0E00, 0x40064, 0x41FA0, 0x41F00,
     0x06, kRampTurns},
    {"16-bit slow ramp, hard right", kVoiceLoop | kVoice16Bit, 0x0700, 0x40064, 0x40FA0, 0x40080, 0x41, kRampTurns,
     15},
    {"8-bit ramp up from silence, hard left", kVoiceLoop, 0x0300, 100, 4000, 100, 0x03, kRampLoop, 0, 0},
    {"16-bit ramp standing at silence", kVoiceLoop | kVoice16Bit, 0x0500, 0x40064, 0x40FA0, 0x40080, 0x03,
     kRampStopped, 7, 0},
};

Gf1Voice VoiceOf(const BlockCase& c) {
  Gf1Voice voice;
  voice.control = c.control;
  voice.frequency = c.frequency;
  voice.start_fx9 = c.start << kAddressFractionBits;
  voice.end_fx9 = c.end << kAddressFractionBits;
  voice.position_fx9 = (c.position << kAddressFractionBits) | 0x123;
  voice.ramp_rate = c.ramp_rate;
  voice.ramp_start = 0x40;
  voice.ramp_end = 0xF0;
  voice.volume = c.volume;
  voice.pan = c.pan;
  voice.ramp_control = c.ramp_control;
  return voice;
}

class Gf1MixerBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Gf1MixerBlocks, OneCallMixesAsFrameByFrame) {
  std::vector<std::uint8_t> memory(kGf1MemoryBytes);
  std::mt19937 random(20);
  for (auto& byte : memory) byte = static_cast<std::uint8_t>(random());

  Gf1Voice whole = VoiceOf(GetParam());
  Gf1Voice single = whole;
  // A start off the ramp's own period, as the card's frame count is.
  constexpr std::uint64_t kFirstFrame = 1000003;
  // Left sums, then right sums.
  std::vector<float> mixed_whole(2 * kFrames, 0.25f);
  std::vector<float> mixed_single(2 * kFrames, 0.25f);
  MixVoice(whole, memory.data(), kFirstFrame, kFrames, mixed_whole.data(), mixed_whole.data() + kFrames);
  for (std::uint32_t i = 0; i < kFrames; ++i) {
    MixVoice(single, memory.data(), kFirstFrame + i, 1, &mixed_single[i], &mixed_single[kFrames + i]);
  }

  for (std::uint32_t i = 0; i < 2 * kFrames; ++i) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(mixed_whole[i]), std::bit_cast<std::uint32_t>(mixed_single[i]))
        << "sample " << i << ": " << mixed_whole[i] << " against " << mixed_single[i];
  }
  EXPECT_EQ(whole.position_fx9, single.position_fx9);
  EXPECT_EQ(whole.control, single.control);
  EXPECT_EQ(whole.volume, single.volume);
  EXPECT_EQ(whole.ramp_control, single.ramp_control);
}

INSTANTIATE_TEST_SUITE_P(Voices, Gf1MixerBlocks, ::testing::ValuesIn(kCases), ByCaseName());

TEST(Gf1HeldVoices, TogetherAddAsEachInTurn) {
  std::vector<std::uint8_t> memory(kGf1MemoryBytes);
  std::mt19937 random(21);
  for (auto& byte : memory) byte = static_cast<std::uint8_t>(random());
  // Stopped voices of both widths, pans and volumes; one at volume 0, which
  // adds nothing; one at its end with its IRQ enabled, which the card keeps
  // raising.
  std::vector<Gf1Voice> voices;
  for (int n = 0; n < 7; ++n) {
    Gf1Voice voice = VoiceOf({"held", static_cast<std::uint8_t>(kVoiceStopped | (n % 2 != 0 ? kVoice16Bit : 0)),
                              0x0400, 0x100, 0x900, static_cast<std::uint32_t>(0x200 + 37 * n), 0, kRampStopped,
                              static_cast<std::uint8_t>(n * 2), static_cast<std::uint16_t>(n == 3 ? 0 : 0x700 + 0x40 * n)});
    voice.position_fx9 += static_cast<std::uint32_t>(n * 61);  // between samples
    voices.push_back(voice);
  }
  voices[5].control |= kVoiceIrqEnable;
  voices[5].position_fx9 = voices[5].end_fx9;
  // Odd frame counts leave every width of step its tail; -0 sums must stay
  // -0 where nothing is added.
  constexpr std::uint32_t kHeldFrames = 1003;
  std::vector<float> each(2 * kHeldFrames);
  for (float& sum : each) sum = std::uniform_real_distribution<float>(-3000.0f, 3000.0f)(random);
  each[7] = -0.0f;
  std::vector<float> together = each;

  std::vector<Gf1Voice> each_voices = voices;
  for (Gf1Voice& voice : each_voices) {
    MixVoice(voice, memory.data(), 5000, kHeldFrames, each.data(), each.data() + kHeldFrames);
  }
  std::vector<HeldOutput> outputs;
  for (Gf1Voice& voice : voices) {
    const std::optional<HeldOutput> held = HeldOutputOf(voice, memory.data());
    ASSERT_TRUE(held.has_value());
    if (!held->Silent()) outputs.push_back(*held);
  }
  EXPECT_EQ(outputs.size(), voices.size() - 1) << "the voice at volume 0 adds nothing";
  AddHeldOutputs(outputs.data(), static_cast<std::uint32_t>(outputs.size()), kHeldFrames, together.data(),
                 together.data() + kHeldFrames);
  for (std::uint32_t i = 0; i < 2 * kHeldFrames; ++i) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(together[i]), std::bit_cast<std::uint32_t>(each[i])) << "sample " << i;
  }
  for (std::size_t n = 0; n < voices.size(); ++n) EXPECT_EQ(voices[n].control, each_voices[n].control) << n;
  EXPECT_NE(voices[5].control & kVoiceIrqPending, 0) << "its IRQ noted";

  Gf1Voice moving = voices[0];
  moving.control = 0;
  EXPECT_FALSE(HeldOutputOf(moving, memory.data()).has_value());
}

}  // namespace
}  // namespace prism::testing
