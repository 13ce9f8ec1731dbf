#pragma once
// Shared by the display tests: the show's mode set up on the booted test
// machine, deterministic pictures and palettes, and the planes and scan-out
// as the card holds them.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/display_mode.h"
#include "display/palette.h"
#include "display/wide_vectors.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "platform/segment.h"
#include "platform/vga_ports.h"
#include "platform/video_memory.h"

namespace prism::display::testing {

// The display's wide vector paths allowed or not for a scope, and as before
// after it, failed or not.
class WideVectorsSetting {
 public:
  explicit WideVectorsSetting(bool allowed) : before_(WideVectorsAllowed) { WideVectorsAllowed = allowed; }
  ~WideVectorsSetting() { WideVectorsAllowed = before_; }
  WideVectorsSetting(const WideVectorsSetting&) = delete;
  WideVectorsSetting& operator=(const WideVectorsSetting&) = delete;

 private:
  bool before_;
};

inline void SetUpShowMode() {
  InitDisplayPages();
  SetDisplayMode();
}

// A small linear congruential sequence: the same pictures on every run.
class TestNumbers {
 public:
  explicit TestNumbers(std::uint32_t seed) : state_(seed) {}
  std::uint8_t Next() {
    state_ = state_ * 1'103'515'245u + 12'345u;
    return static_cast<std::uint8_t>(state_ >> 16);
  }

 private:
  std::uint32_t state_;
};

// Every component a level 0 to 63, different for each entry and component.
inline Palette PatternPalette(std::uint32_t seed) {
  Palette palette{};
  TestNumbers numbers(seed);
  for (auto& component : palette) component = static_cast<std::uint8_t>(numbers.Next() & 63);
  return palette;
}

// A 320 x 200 picture whose pixels run through all 256 colours along rows
// and columns; the tail behind the image stays 0.
inline void FillPatternImage(platform::ChunkyBuffer& image, std::uint32_t seed) {
  TestNumbers numbers(seed);
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) image[i] = numbers.Next();
}

inline void FillWholeBlock(platform::Segment& block, std::uint32_t seed) {
  TestNumbers numbers(seed);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) block[static_cast<std::uint16_t>(i)] = numbers.Next();
}

// Every byte of every plane set to value, through the card with all planes on.
inline void FillVideoMemory(std::uint8_t value) {
  platform::Out16(platform::kSequencerIndex, static_cast<std::uint16_t>((0x0F << 8) | platform::kSeqMapMask));
  for (std::uint32_t i = 0; i < platform::kPlaneBytes; ++i) {
    platform::VideoCard().Write8(static_cast<std::uint16_t>(i), value);
  }
}

using Planes = std::array<std::vector<std::uint8_t>, 4>;

inline Planes CopyPlanes() {
  Planes planes;
  for (int p = 0; p < 4; ++p) {
    const std::uint8_t* plane = platform::TheMachine().Video().Plane(p);
    planes[static_cast<std::size_t>(p)].assign(plane, plane + platform::kPlaneBytes);
  }
  return planes;
}

inline std::unique_ptr<platform::ScanFrame> ScanScreen() {
  auto frame = std::make_unique<platform::ScanFrame>();
  platform::TheMachine().Video().ScanOut(*frame);
  return frame;
}

}  // namespace prism::display::testing
