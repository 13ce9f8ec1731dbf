#include "scenes/zoom_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/wide_vectors.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PRISM_ZOOM_BYTE_SHUFFLES 1
#endif

namespace prism::scenes {

std::array<std::int16_t, kZoomTableEntries> ZoomTable{};

namespace {

constexpr std::uint32_t kWidth = platform::kChunkyWidth;
constexpr std::uint32_t kHeight = platform::kChunkyHeight;

#if defined(PRISM_ZOOM_BYTE_SHUFFLES)
constexpr std::uint32_t kBlock = 16;
constexpr std::uint32_t kBlocks = kWidth / kBlock;
constexpr std::uint32_t kLastBlockStart = kWidth - kBlock;

// Where each block of 16 destination columns reads its source row, and
// which of the 16 bytes from there each column takes. The column map rises
// by at most 1 a column (H is at most 200), so 16 columns span at most 16
// source bytes; a window that would run past the row's end starts at its
// last 16 bytes instead.
struct BlockPicks {
  std::array<std::uint16_t, kBlocks> start;
  alignas(16) std::array<std::array<std::uint8_t, kBlock>, kBlocks> pick;
};

BlockPicks MakeBlockPicks(const std::array<std::uint16_t, kWidth>& column) {
  BlockPicks picks;
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    const auto start = std::min<std::uint16_t>(column[k * kBlock], kLastBlockStart);
    picks.start[k] = start;
    for (std::uint32_t i = 0; i < kBlock; ++i) {
      picks.pick[k][i] = static_cast<std::uint8_t>(column[k * kBlock + i] - start);
    }
  }
  return picks;
}

__attribute__((target("ssse3"))) void PickRow(const std::uint8_t* from, const BlockPicks& picks, std::uint8_t* out) {
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + picks.start[k]));
    const __m128i pick = _mm_load_si128(reinterpret_cast<const __m128i*>(picks.pick[k].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * kBlock), _mm_shuffle_epi8(window, pick));
  }
}
#endif

}  // namespace

void FillZoomTable() {
  // 0.625 is exact in binary, so the halves (k = 4, 12, ...) are true ties
  // and std::round takes them away from zero.
  for (std::uint16_t k = 0; k < kZoomTableEntries; ++k) {
    ZoomTable[k] = static_cast<std::int16_t>(std::round(0.625 * k));
  }
}

void ZoomPicture(std::span<const std::uint8_t, platform::kChunkyBytes> source, platform::ChunkyBuffer& destination,
                 std::uint16_t z) {
  z = std::min(z, kLargestZoom);
  const std::uint32_t width = kWidth - 2u * z;
  const auto a = static_cast<std::uint16_t>(ZoomTable[z]);
  const auto b = static_cast<std::uint16_t>(ZoomTable[width]);
  const std::uint32_t h = (width * kHeight) / kWidth;

  std::array<std::uint16_t, kWidth> column;
  for (std::uint32_t c = 0; c < kWidth; ++c) column[c] = static_cast<std::uint16_t>((h * c) / kHeight + z);

#if defined(PRISM_ZOOM_BYTE_SHUFFLES)
  const bool shuffles = display::UseByteShuffles128();
  const BlockPicks picks = shuffles ? MakeBlockPicks(column) : BlockPicks{};
#endif
  std::uint8_t* out = destination.data();
  std::uint32_t previous_row = 0;
  for (std::uint32_t r = 0; r < kHeight; ++r, out += kWidth) {
    const std::uint32_t row = ((b * r) / kHeight + a) * kWidth;
    // Zoomed in, neighbouring lines often show the same source row: the
    // line just made is copied rather than picked again.
    if (r > 0 && row == previous_row) {
      std::memcpy(out, out - kWidth, kWidth);
      continue;
    }
    previous_row = row;
    const std::uint8_t* from = source.data() + row;
#if defined(PRISM_ZOOM_BYTE_SHUFFLES)
    if (shuffles) {
      PickRow(from, picks, out);
      continue;
    }
#endif
    for (std::uint32_t c = 0; c < kWidth; ++c) out[c] = from[column[c]];
  }
}

}  // namespace prism::scenes
