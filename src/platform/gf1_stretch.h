#pragma once
// A stretch: frames of one voice over which the address moves by the same
// step every frame, with no boundary crossed before the last of them, and
// the volumes lie on a line or come from the ramp's table. The voice engine
// cuts every run of frames into stretches; the vector kernels mix them.

#include <cstdint>

namespace prism::platform {

// The volume of each frame of a stretch: from the ramp's table, or, where
// the ramp moves by the same increment every frame (or not at all), first +
// frame x delta without a table.
struct VolumeRun {
  const std::int32_t* table;
  std::int32_t first;
  std::int32_t delta;
  std::int32_t At(std::uint32_t i) const {
    return table != nullptr ? table[i] : first + static_cast<std::int32_t>(i) * delta;
  }
  VolumeRun From(std::uint32_t i) const {
    return table != nullptr ? VolumeRun{table + i, 0, 0} : VolumeRun{nullptr, At(i), delta};
  }
};

struct Gf1Stretch {
  const std::uint8_t* memory;
  // 20.9 fixed point; the step is negative (two's complement) going
  // backward.
  std::uint32_t position;
  std::uint32_t signed_step;
  std::uint32_t frames;
  VolumeRun volumes;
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
