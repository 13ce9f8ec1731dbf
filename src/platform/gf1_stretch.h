#pragma once
// A stretch: frames of one voice over which the address moves by the same
// step every frame, with no boundary crossed before the last of them, and
// the volumes lie on a line or come from the ramp's table. The voice engine
// cuts every run of frames into stretches; the vector kernels mix them.

#include <cstdint>

namespace prism::platform {

// A ramp's volumes between two of its events: from frame start on,
// first + (frame - start) x delta. start may lie before the frames in hand.
struct VolumeLine {
  std::int32_t start;
  std::int32_t first;
  std::int32_t delta;
};

// The most lines that one walk over a voice's frames takes.
inline constexpr std::uint32_t kMostVolumeLines = 8;

// The volume of each frame of a stretch: from the ramp's table; or, where
// the ramp moves by the same increment every frame (or not at all), first +
// frame x delta without a table; or from several such lines, each from its
// start frame up to the next one's, frame 0 of the run being frame shift of
// the lines.
struct VolumeRun {
  const std::int32_t* table;
  std::int32_t first;
  std::int32_t delta;
  const VolumeLine* lines = nullptr;
  std::uint32_t line_count = 0;
  std::int32_t shift = 0;

  std::int32_t At(std::uint32_t i) const {
    if (table != nullptr) return table[i];
    if (lines != nullptr) {
      const std::int32_t frame = static_cast<std::int32_t>(i) + shift;
      std::uint32_t line = 0;
      while (line + 1 < line_count && lines[line + 1].start <= frame) ++line;
      return lines[line].first + (frame - lines[line].start) * lines[line].delta;
    }
    return first + static_cast<std::int32_t>(i) * delta;
  }
  VolumeRun From(std::uint32_t i) const {
    if (table != nullptr) return VolumeRun{table + i, 0, 0};
    if (lines != nullptr) return VolumeRun{nullptr, 0, 0, lines, line_count, shift + static_cast<std::int32_t>(i)};
    return VolumeRun{nullptr, At(i), delta};
  }
};

struct Gf1Stretch {
  const std::uint8_t* memory;
  // 20.9 fixed point; the step is negative (two's complement) going
  // backward.
  std::uint32_t position;
  std::uint32_t signed_step;
  std::uint32_t frames;
  // Each frame's volume from a table, or on the line first + frame x
  // delta, or (line_count > 1) from the lines, their starts counted from
  // the stretch's first frame: the first line's at or before it, the
  // others' inside the stretch and at least 32 frames apart. Only a lone
  // line may start at volume 0.
  const std::int32_t* table;
  std::int32_t first;
  std::int32_t delta;
  const VolumeLine* lines;
  std::uint32_t line_count;
  // With 8-bit data the pan factors carry the scale to the 16-bit range.
  float pan_left;
  float pan_right;
  // Each frame's left and right sums, added to.
  float* left;
  float* right;
};

// Mixes the stretch sixteen frames at a time with AVX-512 (byte permutes
// from 128 bytes of sample memory) where the CPU has it and the stretch's
// samples allow it, and says whether it did; nothing is mixed otherwise.
bool MixStretchWithAvx512(const Gf1Stretch& stretch, bool wide);

}  // namespace prism::platform
