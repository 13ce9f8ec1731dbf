#pragma once
// One-colour images laid over a page at full resolution: the text banners.

#include <cstdint>
#include <span>

namespace prism::display {

// Copies a 320-wide image into the page pixel for pixel, skipping source
// bytes of 0; `count` bytes per plane (rows x 80). The stored bytes are DAC
// indices (the banners use 255). Image bytes past the end of `image` count
// as 0, so a short image never reads beyond itself.
void DrawOverlay(std::span<const std::uint8_t> image, std::uint16_t destination_segment,
                 std::uint16_t destination_offset, std::uint16_t count);

}  // namespace prism::display
