#include "player/xm_sample_data.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "player/instrument_records.h"
#include "player/sample_upload.h"
#include "player/scratch_buffer.h"

namespace prism::player {

namespace {

// One piece fills the scratch buffer.
inline constexpr std::uint32_t kPieceBytes = kScratchBytes;

}  // namespace

void DecodeDelta8(std::span<std::uint8_t> data, std::uint8_t& previous) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen running sums at a time: each byte adds the ones before it in
  // four doubling steps, then the value the block before ended on. The
  // additions wrap in their byte lanes as the plain loop's do.
  __m128i carry = _mm_set1_epi8(static_cast<char>(previous));
  for (; i + 16 <= data.size(); i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + i));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi8(v, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data.data() + i), v);
    // The last byte, in every lane.
    carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(v, v), 0xFF), 0xFF);
  }
  if (i != 0) previous = data[i - 1];
#endif
  for (; i < data.size(); ++i) {
    // Wraps at 256 on purpose: the deltas are stored modulo 256.
    previous = static_cast<std::uint8_t>(previous + data[i]);
    data[i] = previous;
  }
}

void DecodeDelta16(std::span<std::uint8_t> data, std::uint16_t& previous) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Eight little-endian words at a time, as the bytes above.
  __m128i carry = _mm_set1_epi16(static_cast<std::int16_t>(previous));
  for (; i + 16 <= data.size(); i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + i));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi16(v, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data.data() + i), v);
    carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(v, 0xFF), 0xFF);
  }
  if (i != 0) previous = static_cast<std::uint16_t>(data[i - 2] | (data[i - 1] << 8));
#endif
  for (; i + 1 < data.size(); i += 2) {
    const auto delta = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
    // Wraps at 65,536 on purpose.
    previous = static_cast<std::uint16_t>(previous + delta);
    data[i] = static_cast<std::uint8_t>(previous & 0xFF);
    data[i + 1] = static_cast<std::uint8_t>(previous >> 8);
  }
}

void NarrowToHighBytes(std::span<std::uint8_t> data, std::uint32_t bytes) {
  const std::uint32_t words = std::min<std::uint32_t>(bytes, static_cast<std::uint32_t>(data.size())) / 2;
  // Front to back in place: output i is read from 2i + 1, never behind it.
  for (std::uint32_t i = 0; i < words; ++i) data[i] = data[2 * i + 1];
}

bool LoadXmSampleData(LoadSession& session, const XmSampleData& sample) {
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  std::uint8_t previous8 = 0;
  std::uint16_t previous16 = 0;
  std::uint32_t file_left = sample.file_bytes;
  std::uint32_t upload_left = sample.upload_bytes;
  std::uint32_t address = sample.card_address;
  while (file_left > 0) {
    const std::uint32_t piece = std::min(file_left, kPieceBytes);
    const std::span<std::uint8_t> data = scratch.first(piece);
    if (!session.Read(data)) return false;
    file_left -= piece;
    if (sample.width == kEightBit) {
      DecodeDelta8(data, previous8);
    } else {
      DecodeDelta16(data, previous16);
    }
    // Data past PlayEnd (after a loop's end) is decoded on but not kept.
    const std::uint32_t n = std::min(upload_left, piece);
    upload_left -= n;
    std::uint32_t count = n;
    if (sample.width == kSixteenBitAsEight) {
      NarrowToHighBytes(data, n);
      count = n / 2;
    }
    if (sample.placed && count != 0) {
      UploadSample(address, count, sample.width == kSixteenBit, false);
      address += count;
    }
  }
  return true;
}

}  // namespace prism::player
