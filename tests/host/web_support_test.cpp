// What the web host needs besides the browser: the browser's key codes as PC
// scan codes, the rate conversion without libsoxr, and the frame probe that
// compares the web build's frames with the native build's.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dom_key_codes.h"
#include "platform/host/frame_probe.h"
#include "platform/host/linear_resampler.h"
#include "platform/host/scan_codes.h"
#include "platform/machine.h"
#include "support/machine_fixture.h"

namespace prism::host {
namespace {

TEST(DomKeyCodesTest, BrowserCodesBecomeTheScanCodesOfTheSameKeys) {
  struct Case {
    const char* code;
    std::vector<std::uint8_t> make;  // empty: no PC key
  };
  const Case cases[] = {
      {"KeyA", {0x1E}},        {"KeyZ", {0x2C}},        {"KeyQ", {0x10}},
      {"Digit1", {0x02}},      {"Digit9", {0x0A}},      {"Digit0", {0x0B}},
      {"Escape", {0x01}},      {"Enter", {0x1C}},       {"Space", {0x39}},
      {"F1", {0x3B}},          {"F10", {0x44}},         {"F12", {0x58}},
      {"ArrowUp", {0xE0, 0x48}}, {"ArrowLeft", {0xE0, 0x4B}}, {"NumpadEnter", {0xE0, 0x1C}},
      {"Numpad1", {0x4F}},     {"Numpad0", {0x52}},     {"ControlRight", {0xE0, 0x1D}},
      {"ShiftLeft", {0x2A}},   {"Backquote", {0x29}},
      // Codes the PC keyboard has no key for, and names that only look like one.
      {"F13", {}},             {"F0", {}},              {"Key", {}},
      {"KeyAA", {}},           {"Keya", {}},            {"Digit", {}},
      {"Unidentified", {}},    {"", {}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 2> bytes{};
    const int n = PcKeyBytes(PcKeyForUsbUsage(UsbUsageForDomCode(c.code)), false, bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n), c.make) << c.code;
  }
}

std::vector<std::int16_t> LeftOf(const std::vector<std::int16_t>& frames) {
  std::vector<std::int16_t> left;
  for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
  return left;
}

platform::AudioChunk Ramp(std::uint32_t rate_hz, std::int16_t first, std::int16_t step, int count) {
  platform::AudioChunk chunk{rate_hz, {}};
  for (int i = 0; i < count; ++i) {
    const auto value = static_cast<std::int16_t>(first + step * i);
    chunk.frames.push_back(value);
    chunk.frames.push_back(static_cast<std::int16_t>(-value));
  }
  return chunk;
}

TEST(LinearResamplerTest, InterpolatesBetweenFramesAcrossChunks) {
  LinearResampler resampler(2000);
  std::vector<std::int16_t> out;
  // Doubling the rate: every input frame, and the midpoint after it; the
  // first output starts from the silence before the sound.
  resampler.Convert(Ramp(1000, 100, 100, 3), out);
  resampler.Convert(Ramp(1000, 400, 100, 2), out);
  EXPECT_EQ(LeftOf(out), (std::vector<std::int16_t>{0, 50, 100, 150, 200, 250, 300, 350, 400, 450}));
  for (std::size_t i = 0; i < out.size(); i += 2) EXPECT_EQ(out[i + 1], -out[i]) << "frame " << i / 2;
}

TEST(LinearResamplerTest, KeepsTheLengthOfTheSoundOverManyChunksAndRates) {
  struct Case {
    std::uint32_t in_hz, out_hz;
  };
  const Case cases[] = {{19'293, 44'100}, {44'100, 44'100}, {44'100, 48'000}, {32'000, 44'100}};
  for (const Case& c : cases) {
    LinearResampler resampler(c.out_hz);
    std::vector<std::int16_t> out;
    std::uint64_t in_frames = 0;
    // Uneven chunks, as the card hands them out.
    for (int i = 0; i < 200; ++i) {
      const int count = 300 + (i * 37) % 200;
      resampler.Convert(Ramp(c.in_hz, 0, 1, count), out);
      in_frames += static_cast<std::uint64_t>(count);
    }
    const double expected = static_cast<double>(in_frames) * c.out_hz / c.in_hz;
    EXPECT_NEAR(static_cast<double>(out.size() / 2), expected, 1.0) << c.in_hz << " -> " << c.out_hz;
  }
}

TEST(FrameProbeTest, RefreshListsParseToAscendingNumbers) {
  struct Case {
    const char* text;
    std::vector<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"70", {70}},           {"1,70,350", {1, 70, 350}}, {"350,70,70", {70, 350}},
      {"", {}},               {"0", {}},                  {"70,", {}},
      {",70", {}},            {"7a", {}},                 {"70;350", {}},
      {"-5", {}},             {"99999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRefreshList(c.text), c.expected) << '"' << c.text << '"';
}

using prism::testing::MachineTest;

TEST_F(MachineTest, FrameProbeTakesTheChosenRefreshesThenEndsTheProgram) {
  int idles = 0;
  // A program that would wait forever: the probe ends it after its last
  // refresh.
  const auto waiting = [&] {
    for (;;) {
      ++idles;
      platform::Idle();
    }
  };
  const auto digests = ProbeFrames(DefaultSettings(), {2, 5}, waiting);
  ASSERT_EQ(digests.size(), 2u);
  EXPECT_EQ(digests[0].refresh, 2u);
  EXPECT_EQ(digests[1].refresh, 5u);
  EXPECT_FALSE(digests[0].graphics);
  // Nothing was drawn in between: the same frame twice.
  EXPECT_EQ(digests[0].hash, digests[1].hash);
  EXPECT_GT(idles, 0);
  EXPECT_EQ(FormatDigests(digests).substr(0, 7), "2 text ");

  // A program that ends first gives only the refreshes it reached.
  const auto brief = ProbeFrames(DefaultSettings(), {1, 1'000'000}, [] {
    for (int i = 0; i < 200; ++i) platform::Idle();
  });
  EXPECT_EQ(brief.size(), 1u);
  platform::BootMachine(DefaultSettings());
}

TEST(FrameProbeTest, HashSeesEveryPixelAndEveryDacByte) {
  platform::ScanFrame frame;
  const std::uint64_t blank = HashScanFrame(frame);
  frame.indexed[platform::ScanFrame::kWidth * platform::ScanFrame::kHeight - 1] = 1;
  const std::uint64_t last_pixel = HashScanFrame(frame);
  frame.dac[767] = 1;
  EXPECT_NE(blank, last_pixel);
  EXPECT_NE(last_pixel, HashScanFrame(frame));
}

}  // namespace
}  // namespace prism::host
