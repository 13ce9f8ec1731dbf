#include "display/overlay.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/port_bus.h"
#include "platform/vga_ports.h"
#include "platform/video_memory.h"

namespace prism::display {

namespace {

// The plane's bytes of `stored` pixels, image[plane + 4 i], laid over out[i]
// where they are not 0.
void LayPlane(std::span<const std::uint8_t> image, std::uint32_t plane, std::size_t stored, std::uint8_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen pixels a step from 64 image bytes: each 32-bit lane's byte of
  // this plane moved to the lane's bottom, the lanes narrowed to bytes, and
  // the page's bytes kept under the zeros. Only whole steps inside the image.
  const int shift = static_cast<int>(8 * plane);
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const __m128i zero = _mm_setzero_si128();
  const auto lane_bytes = [&](const std::uint8_t* at) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_and_si128(_mm_srl_epi32(words, _mm_cvtsi32_si128(shift)), low_byte);
  };
  for (; i + 16 <= stored && 4 * i + 64 <= image.size(); i += 16) {
    const std::uint8_t* in = image.data() + 4 * i;
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lane_bytes(in), lane_bytes(in + 16)),
                                           _mm_packs_epi32(lane_bytes(in + 32), lane_bytes(in + 48)));
    const __m128i transparent = _mm_cmpeq_epi8(bytes, zero);
    __m128i* to = reinterpret_cast<__m128i*>(out + i);
    const __m128i page = _mm_loadu_si128(to);
    _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(transparent, page), bytes));
  }
#endif
  for (; i < stored; ++i) {
    const std::uint8_t value = image[plane + 4 * i];
    if (value != 0) out[i] = value;
  }
}

}  // namespace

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
      LayPlane(image, plane, stored, direct.data() + start);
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
