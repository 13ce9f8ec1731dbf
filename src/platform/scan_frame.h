#pragma once
// One refresh of the screen as the CRTC scans it: the byte each of the
// 320 x 400 pixels fetched from the planes, and the DAC that turned the bytes
// into colours. Checks compare these indexed data, never scaled RGB.
//
// In text mode the planes hold characters and attributes instead; the
// scan-out draws them through the 8 x 16 font into a 640 x 400 picture of
// the sixteen text colours.

#include <array>
#include <cstdint>

namespace prism::platform {

// The sixteen text colours as 6-bit components: the attribute controller's
// default palette through the BIOS's default DAC.
inline constexpr std::uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

struct ScanFrame {
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 400;
  static constexpr int kTextWidth = 640;

  bool graphics = false;  // false: text mode, text holds the picture
  std::array<std::uint8_t, kWidth * kHeight> indexed{};
  std::array<std::uint8_t, 768> dac{};  // 6-bit components, red, green, blue
  // Text mode only: a text colour (0 to 15) per pixel of 640 x 400.
  std::array<std::uint8_t, kTextWidth * kHeight> text{};

  std::uint8_t At(int x, int y) const { return indexed[static_cast<std::size_t>(y * kWidth + x)]; }
  std::uint8_t TextAt(int x, int y) const { return text[static_cast<std::size_t>(y * kTextWidth + x)]; }
  // An 8-bit colour component of pixel (x, y): 6-bit DAC values widened so
  // that 63 becomes 255. c is 0 for red, 1 for green, 2 for blue.
  std::uint8_t Component8(int x, int y, int c) const {
    if (!graphics) return 0;
    const std::uint8_t v = dac[static_cast<std::size_t>(At(x, y) * 3 + c)];
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
  }
};

}  // namespace prism::platform
