#pragma once
// One refresh of the screen as the CRTC scans it: the byte each of the
// 320 x 400 pixels fetched from the planes, and the DAC that turned the bytes
// into colours. Checks compare these indexed data, never scaled RGB.

#include <array>
#include <cstdint>

namespace prism::platform {

struct ScanFrame {
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 400;

  bool graphics = false;  // false: text mode, nothing of the planes is shown
  std::array<std::uint8_t, kWidth * kHeight> indexed{};
  std::array<std::uint8_t, 768> dac{};  // 6-bit components, red, green, blue

  std::uint8_t At(int x, int y) const { return indexed[static_cast<std::size_t>(y * kWidth + x)]; }
  // An 8-bit colour component of pixel (x, y): 6-bit DAC values widened so
  // that 63 becomes 255. c is 0 for red, 1 for green, 2 for blue.
  std::uint8_t Component8(int x, int y, int c) const {
    if (!graphics) return 0;
    const std::uint8_t v = dac[static_cast<std::size_t>(At(x, y) * 3 + c)];
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
  }
};

}  // namespace prism::platform
