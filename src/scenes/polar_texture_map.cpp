#include "scenes/polar_texture_map.h"

namespace prism::scenes {

void PolarTextureMap(const platform::Segment& angle, const platform::Segment& depth, const platform::Segment& texture,
                     platform::Segment& destination, std::uint16_t stride, std::uint8_t angle_offset,
                     std::uint8_t depth_offset) {
  const std::uint8_t* angle_bytes = angle.data();
  const std::uint8_t* depth_bytes = depth.data();
  const std::uint8_t* texels = texture.data();
  std::uint8_t* out = destination.data();
  for (std::uint16_t i = 0; i < kPolarMapPixels; ++i) {
    // Both sums are 8-bit and wrap; the texel index is 16-bit and wraps, so
    // every lookup stays inside the texture's segment.
    const auto u = static_cast<std::uint8_t>(angle_bytes[i] + angle_offset);
    const auto v = static_cast<std::uint8_t>(depth_bytes[i] + depth_offset);
    const auto texel = static_cast<std::uint16_t>(v * stride + u);
    out[i] = texels[texel];
  }
}

}  // namespace prism::scenes
