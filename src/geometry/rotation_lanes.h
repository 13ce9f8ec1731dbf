#pragma once
// RotatePoint and ProjectCoordinate for eight points at once, one to a
// 16-bit lane, with the trig scale 1,000: every product is formed in 32 bits
// and divided on its own, truncating toward zero, as the one-point forms do.
// A division by a constant is a multiply by its rounded-up reciprocal and a
// shift: for |n| < 2^k and a divisor d, ceil(2^s / d) x |n| / 2^s exceeds
// |n| / d by less than 2^(k - s), which stays below the 1 / d that separates
// |n| / d from the next whole number, so the shift gives the quotient.

#include <cstdint>

#include "geometry/rotation.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace prism::geometry::lanes {

// The scale the stored and computed tables are made with.
inline constexpr std::int16_t kTrigScale = 1'000;

// |n| div d for four unsigned 32-bit lanes, by ceil(2^shift / d): the
// reciprocal must fit 32 bits and |n| x reciprocal 64.
inline __m128i DivideUnsigned(__m128i magnitude, std::uint32_t reciprocal, int shift) {
  const __m128i m = _mm_set1_epi32(static_cast<std::int32_t>(reciprocal));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(magnitude, m), shift);
  const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(magnitude, 32), m), shift);
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// n div d truncating toward zero for four signed 32-bit lanes.
inline __m128i DivideTruncating(__m128i n, std::uint32_t reciprocal, int shift) {
  const __m128i sign = _mm_srai_epi32(n, 31);
  const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(n, sign), sign);
  const __m128i quotient = DivideUnsigned(magnitude, reciprocal, shift);
  return _mm_sub_epi32(_mm_xor_si128(quotient, sign), sign);
}

// The low 16 bits of eight 32-bit lanes (two vectors), as a 16-bit
// register keeps them: each is sign-extended from its low half first, so
// the saturating pack changes nothing.
inline __m128i Low16Lanes(__m128i low, __m128i high) {
  const auto narrow = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
  return _mm_packs_epi32(narrow(low), narrow(high));
}

// value x factor for eight 16-bit lanes as 32-bit products: lanes 0 to 3
// and 4 to 7.
inline void Products(__m128i value, __m128i factor, __m128i& low, __m128i& high) {
  const __m128i product_low = _mm_mullo_epi16(value, factor);
  const __m128i product_high = _mm_mulhi_epi16(value, factor);
  low = _mm_unpacklo_epi16(product_low, product_high);
  high = _mm_unpackhi_epi16(product_low, product_high);
}

// ScaleByTrig with the scale 1,000: |value x trig| <= 2^15 x 1,000 < 2^25,
// and ceil(2^40 / 1,000) fits 32 bits.
inline __m128i ScaleByTrig(__m128i value, std::int16_t trig) {
  constexpr int kShift = 40;
  constexpr auto kReciprocal =
      static_cast<std::uint32_t>(((std::uint64_t{1} << kShift) + kTrigScale - 1) / kTrigScale);
  __m128i low, high;
  Products(value, _mm_set1_epi16(trig), low, high);
  return Low16Lanes(DivideTruncating(low, kReciprocal, kShift), DivideTruncating(high, kReciprocal, kShift));
}

struct RotatedLanes {
  __m128i x3, y2, z3;
};

inline RotatedLanes RotatePoints(__m128i x, __m128i y, __m128i z, const RotationTrig& t) {
  const __m128i y1 = _mm_sub_epi16(ScaleByTrig(y, t.cos_a), ScaleByTrig(z, t.sin_a));
  const __m128i z1 = _mm_add_epi16(ScaleByTrig(y, t.sin_a), ScaleByTrig(z, t.cos_a));
  const __m128i x2 = _mm_sub_epi16(ScaleByTrig(x, t.cos_b), ScaleByTrig(y1, t.sin_b));
  const __m128i y2 = _mm_add_epi16(ScaleByTrig(x, t.sin_b), ScaleByTrig(y1, t.cos_b));
  const __m128i z3 = _mm_sub_epi16(ScaleByTrig(z1, t.cos_c), ScaleByTrig(x2, t.sin_c));
  const __m128i x3 = _mm_add_epi16(ScaleByTrig(x2, t.cos_c), ScaleByTrig(z1, t.sin_c));
  return {x3, y2, z3};
}

// ProjectCoordinate with the divisor -256 or -255: |coordinate x scale| <=
// 2^30, and ceil(2^39 / 255) fits 32 bits. Other divisors are not taken.
inline __m128i ProjectCoordinates(std::int16_t origin, __m128i coordinate, std::int16_t scale,
                                  std::int32_t divisor) {
  __m128i low, high;
  Products(coordinate, _mm_set1_epi16(scale), low, high);
  const auto divide = [divisor](__m128i n) {
    if (divisor == -256) {
      // Truncating toward zero: a negative product first moves up by 255.
      const __m128i bias = _mm_and_si128(_mm_srai_epi32(n, 31), _mm_set1_epi32(255));
      return _mm_sub_epi32(_mm_setzero_si128(), _mm_srai_epi32(_mm_add_epi32(n, bias), 8));
    }
    constexpr int kShift = 39;
    constexpr auto kReciprocal = static_cast<std::uint32_t>(((std::uint64_t{1} << kShift) + 255 - 1) / 255);
    return _mm_sub_epi32(_mm_setzero_si128(), DivideTruncating(n, kReciprocal, kShift));
  };
  return _mm_add_epi16(_mm_set1_epi16(origin), Low16Lanes(divide(low), divide(high)));
}

}  // namespace prism::geometry::lanes

#endif
