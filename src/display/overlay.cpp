#include "display/overlay.h"

#include <algorithm>

#include "platform/port_bus.h"
#include "platform/vga_ports.h"
#include "platform/video_memory.h"

namespace prism::display {

void DrawOverlay(std::span<const std::uint8_t> image, std::uint16_t destination_segment,
                 std::uint16_t destination_offset, std::uint16_t count) {
  platform::Vga& vga = platform::VideoCard();
  const std::uint16_t start = platform::VideoOffset(destination_segment, destination_offset);
  for (std::uint32_t plane = 0; plane < 4; ++plane) {
    platform::Out16(platform::kSequencerIndex, static_cast<std::uint16_t>(((1u << plane) << 8) | platform::kSeqMapMask));
    std::size_t source = plane;
    std::uint16_t destination = start;
    // With one plane enabled and no wrap at the window's end, the bytes go
    // straight into the plane, as the card's own store would put them.
    const std::span<std::uint8_t> direct = vga.SingleWritePlane();
    if (!direct.empty() && std::uint32_t{start} + count <= direct.size()) {
      const std::size_t stored = std::min<std::size_t>(count, image.size() > plane ? (image.size() - plane + 3) / 4 : 0);
      std::uint8_t* out = direct.data() + start;
      for (std::size_t i = 0; i < stored; ++i, source += 4) {
        const std::uint8_t value = image[source];
        if (value != 0) out[i] = value;
      }
      continue;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if (source >= image.size()) break;
      const std::uint8_t value = image[source];
      // 0 is transparent: the page keeps what the presentation put there.
      if (value != 0) vga.Write8(destination, value);
      source += 4;
      destination = static_cast<std::uint16_t>(destination + 1);
    }
  }
}

}  // namespace prism::display
