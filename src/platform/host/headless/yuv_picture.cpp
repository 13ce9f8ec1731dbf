/*
 * Converts packed RGB rows, two at a time, into separate luma and chroma planes with integer
 * arithmetic. Convert works out where the planes start and, for each pair of rows, offers the
 * columns to the AVX2 routine, then the SSSE3 one, and leaves the rest to ConvertBlocks. Each
 * vector routine returns how many columns it did, and the next starts there. They share
 * coefficients and rounding, so a pixel comes out the same whichever one handles it; a change to
 * the arithmetic has to be made in all three forms.
 */
#include "platform/host/headless/yuv_picture.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace prism::host {

namespace {

// BT.709 in the limited range, 16.16 fixed point: Y = 16 + 219 Y', Cb and
// Cr = 128 + 224 times theirs, over components of 0..255. Each chroma row
// sums to 0, so a grey stays exactly at 128.
constexpr std::int32_t kYr = 11966, kYg = 40254, kYb = 4064;
// The six chroma factors fit a signed 16-bit multiplier, which the vector forms rely on; of the
// luma factors, kYg does not.
constexpr std::int32_t kUr = -6596, kUg = -22189, kUb = 28785;
constexpr std::int32_t kVr = 28785, kVg = -26145, kVb = -2640;
// Added before a shift by 16, this turns rounding down into rounding to nearest; chroma, shifted
// by 18, needs four times as much.
constexpr std::int32_t kHalf = 1 << 15;

// The factors add up to 56,284, so white gives 56,284 x 255 + 32,768 = 14,385,188, which shifts
// down to 219 and makes 235; black makes 16. The result therefore needs no clamping.
std::uint8_t Luma(const std::uint8_t* p) {
  return static_cast<std::uint8_t>(16 + ((kYr * p[0] + kYg * p[1] + kYb * p[2] + kHalf) >> 16));
}

// Two rows' blocks from column first on.
void ConvertBlocks(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t first, std::size_t w,
                   std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v) {
  // Both first and w must be even, as a step writes two pixels in each row and one byte in each
  // chroma plane. Nothing happens when first already equals w, as after a vector routine that
  // finished the row.
  for (std::size_t x = first; x < w; x += 2) {
    const std::uint8_t* a = top + 3 * x;
    const std::uint8_t* b = bottom + 3 * x;
    y_top[x] = Luma(a);
    y_top[x + 1] = Luma(a + 3);
    y_bottom[x] = Luma(b);
    y_bottom[x + 1] = Luma(b + 3);
    // Sums of four: the chroma of the block's mean, rounded once.
    const std::int32_t r = a[0] + a[3] + b[0] + b[3];
    const std::int32_t g = a[1] + a[4] + b[1] + b[4];
    const std::int32_t bl = a[2] + a[5] + b[2] + b[5];
    // The shift is 16 for the fixed point and 2 more to divide the sum by four. A pure blue block
    // has bl = 1,020: 28,785 x 1,020 + 131,072 = 29,491,772, which shifts to 112, so U is 240.
    // Negative sums need the arithmetic shift: pure yellow gives -112 and a U of 16.
    u[x / 2] = static_cast<std::uint8_t>(128 + ((kUr * r + kUg * g + kUb * bl + 4 * kHalf) >> 18));
    v[x / 2] = static_cast<std::uint8_t>(128 + ((kVr * r + kVg * g + kVb * bl + 4 * kHalf) >> 18));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Tells Convert that the vector routines exist in this build. Whether the processor can run them
// is asked at run time, since their target attributes allow instructions that a plain x86-64 need
// not have.
#define PRISM_YUV_SSSE3 1
const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");

// Sixteen pixels of a row taken apart: their red, green and blue bytes.
struct Components {
  __m128i r, g, b;
};

// One component's sixteen bytes out of the three loads, each shuffle
// placing the bytes its load holds.
__attribute__((target("ssse3"))) inline __m128i Pick(__m128i a, __m128i b, __m128i c, __m128i from_a, __m128i from_b,
                                                    __m128i from_c) {
  // A shuffle index with its top bit set yields a zero byte, so the three partial results fill
  // different positions and OR merges them.
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, from_a), _mm_shuffle_epi8(b, from_b)),
                      _mm_shuffle_epi8(c, from_c));
}

// Reads exactly 48 bytes. Since 16 is not a multiple of 3, the loads start at different
// components: the second at pixel 5's green, the third at pixel 10's blue. Red therefore sits at
// 0, 3 to 15 in the first load, 2, 5 to 14 in the second and 1, 4 to 13 in the third, giving 6 + 5
// + 5 bytes.
__attribute__((target("ssse3"))) inline Components Split(const std::uint8_t* p) {
  const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i in2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  constexpr char z = -1;  // no byte
  return {Pick(in0, in1, in2, _mm_setr_epi8(0, 3, 6, 9, 12, 15, z, z, z, z, z, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, z, z, 2, 5, 8, 11, 14, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 1, 4, 7, 10, 13)),
          Pick(in0, in1, in2, _mm_setr_epi8(1, 4, 7, 10, 13, z, z, z, z, z, z, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, z, 0, 3, 6, 9, 12, 15, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 2, 5, 8, 11, 14)),
          Pick(in0, in1, in2, _mm_setr_epi8(2, 5, 8, 11, 14, z, z, z, z, z, z, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, z, 1, 4, 7, 10, 13, z, z, z, z, z, z),
               _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, 3, 6, 9, 12, 15))};
}

// Luma of eight pixels from their 16-bit components: kYg is past a 16-bit
// multiplier, so green goes in twice at half, each pair of products summed
// into 32 bits; the sums are Luma's own.
inline __m128i Luma8(__m128i r, __m128i g, __m128i b) {
  // kYg is even, so two products with 20,127 add up to exactly the scalar one. The order of the
  // factors must match the r, g and g, b pairs that the unpacks below make.
  const __m128i red_green = _mm_setr_epi16(kYr, kYg / 2, kYr, kYg / 2, kYr, kYg / 2, kYr, kYg / 2);
  const __m128i green_blue = _mm_setr_epi16(kYg / 2, kYb, kYg / 2, kYb, kYg / 2, kYb, kYg / 2, kYb);
  const __m128i half = _mm_set1_epi32(kHalf);
  const auto four = [&](__m128i rg, __m128i gb) {
    return _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, red_green), _mm_madd_epi16(gb, green_blue)), half), 16);
  };
  const __m128i low = four(_mm_unpacklo_epi16(r, g), _mm_unpacklo_epi16(g, b));
  const __m128i high = four(_mm_unpackhi_epi16(r, g), _mm_unpackhi_epi16(g, b));
  // The unpacks split the pixels into the first and last four, and the pack joins them in the same
  // order; values up to 219 pass its signed saturation unchanged.
  return _mm_add_epi16(_mm_packs_epi32(low, high), _mm_set1_epi16(16));
}

// One chroma of eight blocks from the sums of their four components
// (16-bit, at most 1,020), as ConvertBlocks rounds it.
inline __m128i Chroma8(__m128i r, __m128i g, __m128i b, std::int16_t kr, std::int16_t kg, std::int16_t kb) {
  const __m128i red_green = _mm_setr_epi16(kr, kg, kr, kg, kr, kg, kr, kg);
  // Blue has no partner left, so it is paired with zero and its product stands alone in the 32-bit
  // lane.
  const __m128i blue = _mm_setr_epi16(kb, 0, kb, 0, kb, 0, kb, 0);
  const __m128i rounding = _mm_set1_epi32(4 * kHalf);
  const __m128i zero = _mm_setzero_si128();
  const auto four = [&](__m128i rg, __m128i b0) {
    return _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, red_green), _mm_madd_epi16(b0, blue)), rounding), 18);
  };
  const __m128i low = four(_mm_unpacklo_epi16(r, g), _mm_unpacklo_epi16(b, zero));
  const __m128i high = four(_mm_unpackhi_epi16(r, g), _mm_unpackhi_epi16(b, zero));
  return _mm_add_epi16(_mm_packs_epi32(low, high), _mm_set1_epi16(128));
}

// Sixteen pixels of each row at a time; gives the columns done.
__attribute__((target("ssse3"))) std::size_t ConvertBlocksSsse3(const std::uint8_t* top, const std::uint8_t* bottom,
                                                                std::size_t w, std::uint8_t* y_top,
                                                                std::uint8_t* y_bottom, std::uint8_t* u,
                                                                std::uint8_t* v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi16(1);
  std::size_t x = 0;
  // Goes on only while sixteen whole pixels remain, so the 48-byte reads and 16-byte stores stay
  // within the row; up to 15 columns are left to the caller.
  for (; x + 16 <= w; x += 16) {
    const Components a = Split(top + 3 * x);
    const Components b = Split(bottom + 3 * x);
    const auto widen_low = [&](__m128i bytes) { return _mm_unpacklo_epi8(bytes, zero); };
    const auto widen_high = [&](__m128i bytes) { return _mm_unpackhi_epi8(bytes, zero); };
    const auto luma_row = [&](const Components& c, std::uint8_t* out) {
      const __m128i low = Luma8(widen_low(c.r), widen_low(c.g), widen_low(c.b));
      const __m128i high = Luma8(widen_high(c.r), widen_high(c.g), widen_high(c.b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    };
    luma_row(a, y_top);
    luma_row(b, y_bottom);
    // Each block's sum of four: the two rows added, then neighbours paired.
    const auto block_sums = [&](__m128i top_bytes, __m128i bottom_bytes) {
      // Two bytes add up to at most 510 and four to 1,020, so neither the 16-bit sums nor the
      // signed pack can overflow. Multiplying by ones serves to add neighbours: columns 0 and 1
      // become block 0.
      const __m128i low = _mm_add_epi16(widen_low(top_bytes), widen_low(bottom_bytes));
      const __m128i high = _mm_add_epi16(widen_high(top_bytes), widen_high(bottom_bytes));
      return _mm_packs_epi32(_mm_madd_epi16(low, ones), _mm_madd_epi16(high, ones));
    };
    const __m128i r = block_sums(a.r, b.r);
    const __m128i g = block_sums(a.g, b.g);
    const __m128i bl = block_sums(a.b, b.b);
    const __m128i cb = Chroma8(r, g, bl, kUr, kUg, kUb);
    const __m128i cr = Chroma8(r, g, bl, kVr, kVg, kVb);
    // The pack repeats the eight chroma bytes in its upper half, so only the lower eight are
    // stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), _mm_packus_epi16(cb, cb));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), _mm_packus_epi16(cr, cr));
  }
  return x;
}

// The same, thirty-two pixels at a time with AVX2: each 128-bit half of a
// register holds sixteen pixels as ConvertBlocksSsse3 does, and every step
// stays inside its half, so the halves come out in order.
__attribute__((target("avx2"))) inline __m256i Luma16(__m256i r, __m256i g, __m256i b) {
  // The low 16 bits of each lane meet the first operand of the unpack: r meets kYr, and g in the
  // upper bits meets kYg / 2.
  const __m256i red_green = _mm256_set1_epi32(static_cast<std::int32_t>((std::uint32_t{kYg / 2} << 16) | kYr));
  const __m256i green_blue = _mm256_set1_epi32(static_cast<std::int32_t>((std::uint32_t{kYb} << 16) | (kYg / 2)));
  const __m256i half = _mm256_set1_epi32(kHalf);
  const __m256i low_sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(r, g), red_green),
                                           _mm256_madd_epi16(_mm256_unpacklo_epi16(g, b), green_blue));
  const __m256i high_sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(r, g), red_green),
                                            _mm256_madd_epi16(_mm256_unpackhi_epi16(g, b), green_blue));
  const __m256i low = _mm256_srai_epi32(_mm256_add_epi32(low_sum, half), 16);
  const __m256i high = _mm256_srai_epi32(_mm256_add_epi32(high_sum, half), 16);
  return _mm256_add_epi16(_mm256_packs_epi32(low, high), _mm256_set1_epi16(16));
}

__attribute__((target("avx2"))) inline __m256i Chroma16(__m256i r, __m256i g, __m256i b, std::int16_t kr,
                                                       std::int16_t kg, std::int16_t kb) {
  // Going through uint16_t keeps the sign bits of a negative kr from spilling over kg in the upper
  // half.
  const std::uint32_t pair = std::uint32_t{static_cast<std::uint16_t>(kg)} << 16 | static_cast<std::uint16_t>(kr);
  const __m256i red_green = _mm256_set1_epi32(static_cast<std::int32_t>(pair));
  // Here the cast leaves the upper half zero, opposite the zero unpacked beside b.
  const __m256i blue = _mm256_set1_epi32(static_cast<std::uint16_t>(kb));
  const __m256i rounding = _mm256_set1_epi32(4 * kHalf);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(r, g), red_green),
                                        _mm256_madd_epi16(_mm256_unpacklo_epi16(b, zero), blue)),
                       rounding),
      18);
  const __m256i high = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(r, g), red_green),
                                        _mm256_madd_epi16(_mm256_unpackhi_epi16(b, zero), blue)),
                       rounding),
      18);
  return _mm256_add_epi16(_mm256_packs_epi32(low, high), _mm256_set1_epi16(128));
}

// Sixteen chroma bytes of a plane: each half's eight, then the halves side
// by side.
__attribute__((target("avx2"))) inline void StoreChroma16(std::uint8_t* out, __m256i values) {
  // The pack works within each half and leaves the 64-bit quarters A A B B; 0x08 picks quarters 0
  // and 2, so A B lands in the low 16 bytes.
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(values, values), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
}

__attribute__((target("avx2"))) std::size_t ConvertBlocksAvx2(const std::uint8_t* top, const std::uint8_t* bottom,
                                                              std::size_t w, std::uint8_t* y_top,
                                                              std::uint8_t* y_bottom, std::uint8_t* u,
                                                              std::uint8_t* v) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi16(1);
  std::size_t x = 0;
  for (; x + 32 <= w; x += 32) {
    const Components a0 = Split(top + 3 * x), a1 = Split(top + 3 * x + 48);
    const Components b0 = Split(bottom + 3 * x), b1 = Split(bottom + 3 * x + 48);
    // The first sixteen pixels go into the low half, the next sixteen into the high one. The
    // unpacks and packs below undo each other within a half, so the luma stores need no
    // reordering.
    const __m256i ar = _mm256_set_m128i(a1.r, a0.r), ag = _mm256_set_m128i(a1.g, a0.g),
                  ab = _mm256_set_m128i(a1.b, a0.b);
    const __m256i br = _mm256_set_m128i(b1.r, b0.r), bg = _mm256_set_m128i(b1.g, b0.g),
                  bb = _mm256_set_m128i(b1.b, b0.b);
    const __m256i top_y = _mm256_packus_epi16(
        Luma16(_mm256_unpacklo_epi8(ar, zero), _mm256_unpacklo_epi8(ag, zero), _mm256_unpacklo_epi8(ab, zero)),
        Luma16(_mm256_unpackhi_epi8(ar, zero), _mm256_unpackhi_epi8(ag, zero), _mm256_unpackhi_epi8(ab, zero)));
    const __m256i bottom_y = _mm256_packus_epi16(
        Luma16(_mm256_unpacklo_epi8(br, zero), _mm256_unpacklo_epi8(bg, zero), _mm256_unpacklo_epi8(bb, zero)),
        Luma16(_mm256_unpackhi_epi8(br, zero), _mm256_unpackhi_epi8(bg, zero), _mm256_unpackhi_epi8(bb, zero)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y_top + x), top_y);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y_bottom + x), bottom_y);
    // Each block's sum of four, as in ConvertBlocksSsse3, half by half.
    const __m256i r = _mm256_packs_epi32(
        _mm256_madd_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(ar, zero), _mm256_unpacklo_epi8(br, zero)), ones),
        _mm256_madd_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(ar, zero), _mm256_unpackhi_epi8(br, zero)), ones));
    const __m256i g = _mm256_packs_epi32(
        _mm256_madd_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(ag, zero), _mm256_unpacklo_epi8(bg, zero)), ones),
        _mm256_madd_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(ag, zero), _mm256_unpackhi_epi8(bg, zero)), ones));
    const __m256i bl = _mm256_packs_epi32(
        _mm256_madd_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(ab, zero), _mm256_unpacklo_epi8(bb, zero)), ones),
        _mm256_madd_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(ab, zero), _mm256_unpackhi_epi8(bb, zero)), ones));
    StoreChroma16(u + x / 2, Chroma16(r, g, bl, kUr, kUg, kUb));
    StoreChroma16(v + x / 2, Chroma16(r, g, bl, kVr, kVg, kVb));
  }
  return x;
}
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// pitch is the distance in bytes between source rows and may exceed 3 x width; the output planes
// have no padding.
void Convert(const std::uint8_t* rgb, std::size_t pitch, int width, int height, std::uint8_t* yuv, bool vectors) {
  const auto w = static_cast<std::size_t>(width);
  std::uint8_t* y_plane = yuv;
  // For 1,280 x 960, U starts at 1,228,800 and V 640 x 480 bytes later, at 1,536,000.
  std::uint8_t* u_plane = yuv + w * static_cast<std::size_t>(height);
  std::uint8_t* v_plane = u_plane + (w / 2) * static_cast<std::size_t>(height / 2);
  for (int row = 0; row < height; row += 2) {
    const std::uint8_t* top = rgb + static_cast<std::size_t>(row) * pitch;
    const std::uint8_t* bottom = top + pitch;
    std::uint8_t* y_top = y_plane + static_cast<std::size_t>(row) * w;
    std::uint8_t* y_bottom = y_top + w;
    std::uint8_t* u = u_plane + static_cast<std::size_t>(row / 2) * (w / 2);
    std::uint8_t* v = v_plane + static_cast<std::size_t>(row / 2) * (w / 2);
    std::size_t done = 0;
#if defined(PRISM_YUV_SSSE3)
    // A width of 58 shows the hand-over: AVX2 does 32 columns, SSSE3 16 of the remaining 26, and
    // ConvertBlocks the last 10.
    if (vectors && kHaveAvx2) done = ConvertBlocksAvx2(top, bottom, w, y_top, y_bottom, u, v);
    if (vectors && kHaveSsse3) {
      // This routine counts from zero, so the pointers are moved on and the width cut by done. The
      // chroma pointers move half as far, which is exact because done is a multiple of 32.
      done += ConvertBlocksSsse3(top + 3 * done, bottom + 3 * done, w - done, y_top + done, y_bottom + done,
                                 u + done / 2, v + done / 2);
    }
#else
    static_cast<void>(vectors);
#endif
    // Unlike the call above, this one takes unshifted pointers and starts at column done.
    ConvertBlocks(top, bottom, done, w, y_top, y_bottom, u, v);
  }
}

}  // namespace

void ConvertToYuv420(const std::uint8_t* rgb, std::size_t pitch, int width, int height, std::uint8_t* yuv) {
  Convert(rgb, pitch, width, height, yuv, true);
}

// With vectors off, done stays 0 and ConvertBlocks takes whole rows.
void ConvertToYuv420OneByOne(const std::uint8_t* rgb, std::size_t pitch, int width, int height, std::uint8_t* yuv) {
  Convert(rgb, pitch, width, height, yuv, false);
}

}  // namespace prism::host
