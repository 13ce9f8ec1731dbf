// What the window host needs besides SDL: the 4:3 letterbox, host keys as
// PC scan codes, and the sound queue in front of the audio device.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host/letterbox.h"
#include "platform/host/playback_buffer.h"
#include "platform/host/scan_codes.h"

namespace prism::host {
namespace {

TEST(LetterboxTest, KeepsFourByThreeCentredInAnyArea) {
  struct Case {
    int width, height;
    Viewport expected;
  };
  const Case cases[] = {
      {1280, 960, {0, 0, 1280, 960}},    // exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {1000, 1000, {0, 125, 1000, 750}},   // tall: bars above and below
      {801, 600, {0, 0, 800, 600}},        // odd pixel left over
      {320, 240, {0, 0, 320, 240}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Viewport v = FitFourByThree(c.width, c.height);
    EXPECT_EQ(v, c.expected) << c.width << "x" << c.height << " gave " << v.x << "," << v.y << " " << v.width << "x" << v.height;
  }
}

TEST(ScanCodesTest, HostKeysBecomeSetOneMakeAndBreakCodes) {
  struct Case {
    std::uint16_t usage;
    std::vector<std::uint8_t> make, release;
  };
  // Usage IDs from the USB HID keyboard page.
  const Case cases[] = {
      {0x29, {0x01}, {0x81}},              // Escape
      {0x04, {0x1E}, {0x9E}},              // A
      {0x1D, {0x2C}, {0xAC}},              // Z
      {0x1E, {0x02}, {0x82}},              // 1
      {0x27, {0x0B}, {0x8B}},              // 0
      {0x28, {0x1C}, {0x9C}},              // Enter
      {0x2C, {0x39}, {0xB9}},              // Space
      {0x3A, {0x3B}, {0xBB}},              // F1
      {0x45, {0x58}, {0xD8}},              // F12
      {0x52, {0xE0, 0x48}, {0xE0, 0xC8}},  // Up
      {0x50, {0xE0, 0x4B}, {0xE0, 0xCB}},  // Left
      {0x58, {0xE0, 0x1C}, {0xE0, 0x9C}},  // keypad Enter
      {0xE0, {0x1D}, {0x9D}},              // left Ctrl
      {0xE4, {0xE0, 0x1D}, {0xE0, 0x9D}},  // right Ctrl
      {0xE6, {0xE0, 0x38}, {0xE0, 0xB8}},  // right Alt
      {0x48, {}, {}},                      // Pause: left out
      {0x68, {}, {}},                      // F13: no such PC key
  };
  for (const Case& c : cases) {
    const PcKey key = PcKeyForUsbUsage(c.usage);
    std::array<std::uint8_t, 2> bytes{};
    const int made = PcKeyBytes(key, false, bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + made), c.make) << "usage " << c.usage;
    const int released = PcKeyBytes(key, true, bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + released), c.release) << "usage " << c.usage;
  }
}

TEST(ScanCodesTest, NoTwoKeysShareACode) {
  std::array<int, 512> seen{};
  int keys = 0;
  for (std::uint16_t usage = 0; usage < 256; ++usage) {
    const PcKey key = PcKeyForUsbUsage(usage);
    if (key.code == 0) continue;
    ++keys;
    ASSERT_EQ(key.code & platform::kScanBreakBit, 0) << "usage " << usage;
    ++seen[(key.extended ? 256 : 0) + key.code];
  }
  EXPECT_GE(keys, 100);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // The non-US # key has no code of its own: it sits where \ is.
    if (i == 0x2B) {
      EXPECT_EQ(seen[i], 2);
      continue;
    }
    EXPECT_LE(seen[i], 1) << "code " << (i & 0xFF) << (i >= 256 ? " (extended)" : "");
  }
}

std::vector<std::int16_t> Counting(std::size_t first, std::size_t frames) {
  std::vector<std::int16_t> v;
  for (std::size_t i = 0; i < frames; ++i) {
    v.push_back(static_cast<std::int16_t>(first + i + 1));
    v.push_back(static_cast<std::int16_t>(-static_cast<int>(first + i + 1)));
  }
  return v;
}

TEST(PlaybackBufferTest, StartsAfterTheCushionAndPlaysEveryFrameInOrder) {
  PlaybackBuffer buffer(100, 10'000);
  std::vector<std::int16_t> heard;
  std::size_t made = 0;
  // Uneven portions around the device's 256 frames a request.
  const std::size_t portions[] = {0, 180, 300, 256, 240, 272, 256, 256, 250, 262};
  std::vector<std::int16_t> out(256 * 2);
  for (const std::size_t portion : portions) {
    const auto frames = Counting(made, portion);
    buffer.Push(frames.data(), portion);
    made += portion;
    buffer.Pop(out.data(), 256);
    heard.insert(heard.end(), out.begin(), out.end());
  }
  // Silence until the cushion was there, then the frames without a gap.
  std::size_t first = 0;
  while (heard[2 * first] == 0) ++first;
  EXPECT_EQ(first % 256, 0u);
  for (std::size_t i = first; i < heard.size() / 2; ++i) {
    ASSERT_EQ(heard[2 * i], static_cast<std::int16_t>(i - first + 1)) << "frame " << i;
    ASSERT_EQ(heard[2 * i + 1], -heard[2 * i]);
  }
  EXPECT_TRUE(buffer.playing());
}

TEST(PlaybackBufferTest, RunningDryGivesSilenceAndWaitsForTheCushionAgain) {
  PlaybackBuffer buffer(64, 10'000);
  std::vector<std::int16_t> out(100 * 2);
  auto frames = Counting(0, 200);
  buffer.Push(frames.data(), 200);
  buffer.Pop(out.data(), 100);
  EXPECT_EQ(out[0], 1);
  buffer.Pop(out.data(), 100);
  EXPECT_EQ(out[0], 101);
  EXPECT_EQ(out[199], -200);
  buffer.Pop(out.data(), 100);
  for (const std::int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_FALSE(buffer.playing());
  // 120 frames are less than a request plus the cushion: still silence.
  frames = Counting(200, 120);
  buffer.Push(frames.data(), 120);
  buffer.Pop(out.data(), 100);
  EXPECT_EQ(out[0], 0);
  frames = Counting(320, 100);
  buffer.Push(frames.data(), 100);
  buffer.Pop(out.data(), 100);
  EXPECT_EQ(out[0], 201);
}

TEST(PlaybackBufferTest, TheDelayIsBounded) {
  PlaybackBuffer buffer(0, 1000);
  const auto frames = Counting(0, 5000);
  buffer.Push(frames.data(), 5000);
  EXPECT_EQ(buffer.queued_frames(), 1000u);
  std::vector<std::int16_t> out(2);
  buffer.Pop(out.data(), 1);
  // The oldest went: the newest 1,000 frames are left.
  EXPECT_EQ(out[0], 4001);
}

TEST(PlaybackBufferTest, KeepsTheOrderWhereTheRingWrapsAndDropsTheOldestThere) {
  // Portions that do not divide the ring: pushes and pops cross its end at
  // every other place; the second half pushes faster than it pops, so the
  // oldest frames go while the ring is wrapped.
  PlaybackBuffer buffer(0, 300);
  std::size_t made = 0;
  std::int16_t expected = 1;
  std::vector<std::int16_t> out(70 * 2);
  for (int round = 0; round < 40; ++round) {
    const std::size_t portion = round < 20 ? 70 : 110;
    const auto frames = Counting(made, portion);
    buffer.Push(frames.data(), portion);
    made += portion;
    if (made - static_cast<std::size_t>(expected - 1) > 300) expected = static_cast<std::int16_t>(made - 300 + 1);
    buffer.Pop(out.data(), 70);
    for (std::size_t i = 0; i < 70; ++i) {
      ASSERT_EQ(out[2 * i], expected) << "round " << round << ", frame " << i;
      ASSERT_EQ(out[2 * i + 1], -expected);
      ++expected;
    }
  }
  EXPECT_EQ(buffer.underruns(), 0u);
}

}  // namespace
}  // namespace prism::host
