#include "display/box_blur.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PRISM_BLUR_WIDE_SUMS 1
#endif

#include "display/wide_vectors.h"

namespace prism::display {

namespace {

constexpr std::uint16_t kRow = platform::kChunkyWidth;
// Distance from a pixel to its farthest neighbour: one row and one pixel.
constexpr std::uint32_t kReach = kRow + 1;

// sum div divisor by a multiply and a shift, exact for every sum of nine
// bytes (sum x divisor < 2^20) and every 8-bit divisor. From 9 on the
// quotient fits a byte; a smaller divisor saturates it.
class Quotient {
 public:
  explicit Quotient(std::uint8_t divisor)
      : reciprocal_(((1u << kShift) + divisor - 1) / divisor), saturates_(divisor < 9) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    const std::uint32_t quotient = (sum * reciprocal_) >> kShift;
    return static_cast<std::uint8_t>(saturates_ ? std::min<std::uint32_t>(quotient, 255) : quotient);
  }

 private:
  static constexpr int kShift = 20;
  std::uint32_t reciprocal_;
  bool saturates_;
};

#if defined(__SSE2__)

// In place, each pixel's quotient feeds the next pixel's sum, so a row is one
// chain of multiplies, and every row hangs on the one before through its
// first pixel. The chain is cut into eight segments of 40 pixels that run side
// by side in the 16-bit lanes of a vector. A segment does not know the value
// it starts from, so it runs twice, from 0 and from 255: the quotient never
// falls as its sum rises, so the true chain lies between the two, and where
// they meet (a few pixels in, as each step shrinks the gap by the divisor)
// it is known from there on. Only the pixels before that meeting are then
// worked out one by one, from the end of the segment before. The result is
// the plain chain's, pixel for pixel.
constexpr int kLanes = 8;
constexpr int kLaneLength = kRow / kLanes;
constexpr int kLaneBlocks = kLaneLength / kLanes;

// sum div divisor as the vector does it: the high word of sum x m, shifted
// right by 3, with m = ceil(2^19 / divisor). True for every sum of nine
// bytes for most divisors from 9 on (checked for each one, once); the rest,
// and the saturating ones, keep the plain chain.
constexpr int kVectorShift = 3;
std::uint16_t VectorMultiplier(std::uint8_t divisor) {
  return static_cast<std::uint16_t>(((1u << (16 + kVectorShift)) + divisor - 1) / divisor);
}

bool VectorQuotientExact(std::uint8_t divisor) {
  // Checked the first time each divisor is asked for, 2,296 divisions: all
  // 247 at once came to 567,000, two milliseconds in the first blurred frame.
  // Two threads that check the same divisor at once store the same answer.
  enum : std::uint8_t { kUnknown, kExact, kInexact };
  static std::array<std::atomic<std::uint8_t>, 256> known{};
  std::atomic<std::uint8_t>& state = known[divisor];
  std::uint8_t answer = state.load(std::memory_order_relaxed);
  if (answer == kUnknown) {
    const std::uint32_t m = VectorMultiplier(divisor);
    bool ok = true;
    for (std::uint32_t sum = 0; sum <= 9 * 255 && ok; ++sum) ok = ((sum * m) >> 16 >> kVectorShift) == sum / divisor;
    answer = ok ? kExact : kInexact;
    state.store(answer, std::memory_order_relaxed);
  }
  return answer == kExact;
}

// Eight rows of eight 16-bit values turned into eight columns.
[[gnu::always_inline]] inline void Transpose8x8(__m128i (&v)[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
  const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
  const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
  const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  v[0] = _mm_unpacklo_epi64(b0, b4);
  v[1] = _mm_unpackhi_epi64(b0, b4);
  v[2] = _mm_unpacklo_epi64(b1, b5);
  v[3] = _mm_unpackhi_epi64(b1, b5);
  v[4] = _mm_unpacklo_epi64(b2, b6);
  v[5] = _mm_unpackhi_epi64(b2, b6);
  v[6] = _mm_unpacklo_epi64(b3, b7);
  v[7] = _mm_unpackhi_epi64(b3, b7);
}

// The chain over the first `count` pixels of a row (count <= 320), given
// each pixel's sum of its other eight bytes in others (zero past count) and
// the value left of the first. Writes count quotients to out.
void ChainInLanes(const std::array<std::uint16_t, kRow>& others, std::uint32_t count, std::uint32_t left,
                  std::uint16_t multiplier, std::uint8_t* out) {
  // by_step[t] holds pixel 40 k + t of lane k.
  alignas(16) std::array<std::uint16_t, kRow> by_step;
  for (int block = 0; block < kLaneBlocks; ++block) {
    __m128i v[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
      v[lane] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(others.data() + lane * kLaneLength + block * kLanes));
    }
    Transpose8x8(v);
    for (int t = 0; t < kLanes; ++t) {
      _mm_store_si128(reinterpret_cast<__m128i*>(by_step.data() + (block * kLanes + t) * kLanes), v[t]);
    }
  }

  alignas(16) std::array<std::uint16_t, kRow> low;
  alignas(16) std::array<std::uint16_t, kRow> high;
  const __m128i m = _mm_set1_epi16(static_cast<std::int16_t>(multiplier));
  __m128i from_low = _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, static_cast<std::int16_t>(left));
  __m128i from_high = _mm_set_epi16(255, 255, 255, 255, 255, 255, 255, static_cast<std::int16_t>(left));
  for (int t = 0; t < kLaneLength; ++t) {
    const __m128i sums = _mm_load_si128(reinterpret_cast<const __m128i*>(by_step.data() + t * kLanes));
    from_low = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(sums, from_low), m), kVectorShift);
    from_high = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(sums, from_high), m), kVectorShift);
    _mm_store_si128(reinterpret_cast<__m128i*>(low.data() + t * kLanes), from_low);
    _mm_store_si128(reinterpret_cast<__m128i*>(high.data() + t * kLanes), from_high);
  }

  // The two runs of a segment agree from the step where they meet on, and
  // there they are the true chain; lane 0 started from the true value. Once
  // every lane has met, the last step holds each segment's true end, so the
  // steps before the last meeting are run once more, every lane from the
  // true end of the segment before.
  int all_met = 0;
  while (all_met < kLaneLength) {
    const __m128i low_step = _mm_load_si128(reinterpret_cast<const __m128i*>(low.data() + all_met * kLanes));
    const __m128i high_step = _mm_load_si128(reinterpret_cast<const __m128i*>(high.data() + all_met * kLanes));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(low_step, high_step)) == 0xFFFF) break;
    ++all_met;
  }
  if (all_met < kLaneLength) {
    const __m128i ends = _mm_load_si128(reinterpret_cast<const __m128i*>(low.data() + (kLaneLength - 1) * kLanes));
    __m128i from = _mm_insert_epi16(_mm_slli_si128(ends, 2), static_cast<int>(left), 0);
    for (int t = 0; t < all_met; ++t) {
      const __m128i sums = _mm_load_si128(reinterpret_cast<const __m128i*>(by_step.data() + t * kLanes));
      from = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(sums, from), m), kVectorShift);
      _mm_store_si128(reinterpret_cast<__m128i*>(low.data() + t * kLanes), from);
    }
  } else {
    // Some segment's runs never met: a flat patch leaves them one apart for
    // good, the run from below stopping a level short. The gap between the
    // runs shrinks each step to at most gap div divisor, rounded up (255,
    // 29, 4, 1 for divisor 9, and faster for the larger ones), so from the
    // third step on the true chain is one of the two runs, whichever it
    // then equals, and so is its end. The first steps are run again, every
    // segment from the low and from the high run's end of the one before;
    // which of the two it truly has is a carry passed up the segments.
    const auto load = [](const std::uint16_t* at) { return _mm_load_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto step = [m](__m128i sums, __m128i from) {
      return _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(sums, from), m), kVectorShift);
    };
    constexpr int kStepsToOneApart = 3;
    const __m128i low_ends = load(low.data() + (kLaneLength - 1) * kLanes);
    const __m128i high_ends = load(high.data() + (kLaneLength - 1) * kLanes);
    __m128i from_low = _mm_insert_epi16(_mm_slli_si128(low_ends, 2), static_cast<int>(left), 0);
    __m128i from_high = _mm_insert_epi16(_mm_slli_si128(high_ends, 2), static_cast<int>(left), 0);
    __m128i again_low[kStepsToOneApart];
    __m128i again_high[kStepsToOneApart];
    for (int t = 0; t < kStepsToOneApart; ++t) {
      const __m128i sums = load(by_step.data() + t * kLanes);
      from_low = step(sums, from_low);
      from_high = step(sums, from_high);
      again_low[t] = from_low;
      again_high[t] = from_high;
    }
    // Bit k set where segment k is then on its high run (off the low one).
    const __m128i low_there = load(low.data() + (kStepsToOneApart - 1) * kLanes);
    const auto on_high = [low_there](__m128i run) {
      const __m128i off_low = _mm_cmpeq_epi16(run, low_there);
      return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(off_low, off_low))) & 0xFFu;
    };
    const std::uint32_t on_high_from_low = on_high(from_low);
    const std::uint32_t on_high_from_high = on_high(from_high);
    // On the high run from the low start means on it from the high start
    // too (the runs never cross): a segment generates the carry, or passes
    // on the one it gets from below, so the carry out of each bit of this
    // sum is whether that segment truly ends on its high run.
    const std::uint32_t ends_high = ((on_high_from_high + on_high_from_low) ^ on_high_from_high ^ on_high_from_low) >> 1;
    const std::uint32_t starts_high = ends_high << 1;
    const __m128i lane_bit = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    const auto lane_mask = [lane_bit](std::uint32_t bits) {
      const __m128i eight = _mm_set1_epi16(static_cast<std::int16_t>(bits & 0xFF));
      return _mm_cmpeq_epi16(_mm_and_si128(eight, lane_bit), lane_bit);
    };
    const auto select = [](__m128i mask, __m128i if_clear, __m128i if_set) {
      return _mm_or_si128(_mm_andnot_si128(mask, if_clear), _mm_and_si128(mask, if_set));
    };
    const __m128i start_is_high = lane_mask(starts_high);
    const __m128i end_is_high = lane_mask(ends_high);
    for (int t = 0; t < kStepsToOneApart; ++t) {
      _mm_store_si128(reinterpret_cast<__m128i*>(low.data() + t * kLanes),
                      select(start_is_high, again_low[t], again_high[t]));
    }
    for (int t = kStepsToOneApart; t < kLaneLength; ++t) {
      _mm_store_si128(reinterpret_cast<__m128i*>(low.data() + t * kLanes),
                      select(end_is_high, load(low.data() + t * kLanes), load(high.data() + t * kLanes)));
    }
  }

  // Back to pixel order, as bytes.
  alignas(16) std::array<std::uint8_t, kRow> row;
  for (int block = 0; block < kLaneBlocks; ++block) {
    __m128i v[kLanes];
    for (int t = 0; t < kLanes; ++t) {
      v[t] = _mm_load_si128(reinterpret_cast<const __m128i*>(low.data() + (block * kLanes + t) * kLanes));
    }
    Transpose8x8(v);
    for (int lane = 0; lane < kLanes; ++lane) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row.data() + lane * kLaneLength + block * kLanes),
                       _mm_packus_epi16(v[lane], v[lane]));
    }
  }
  std::memcpy(out, row.data(), count);
}

#endif

// The lanes' multiplier for a divisor, or 0 where the chain stays plain.
std::uint16_t LaneMultiplier([[maybe_unused]] std::uint8_t divisor) {
#if defined(__SSE2__)
  if (divisor >= 9 && VectorQuotientExact(divisor)) return VectorMultiplier(divisor);
#endif
  return 0;
}

#if defined(PRISM_BLUR_WIDE_SUMS)
// The sums of each pixel's eight other bytes, and the pixels themselves, as
// BlurRow's SSE2 loop makes them, for `count` pixels (16 or more) from
// `centre_row` on: each byte widened as it is loaded, sixteen sums to a
// 32-byte vector.
constexpr std::array<std::ptrdiff_t, 8> kOtherEight = {-static_cast<std::ptrdiff_t>(kReach), -kRow, 1 - kRow, 0, 1,
                                                      kRow - 1, kRow, kReach};

__attribute__((target("avx2"))) void SumOthersWide(const std::uint8_t* centre_row, std::uint32_t count,
                                                   std::uint16_t* others, std::uint8_t* middle) {
  for (std::uint32_t at = 0;; at += 16) {
    if (at + 16 > count) at = count - 16;
    const std::uint8_t* centre = centre_row + at;
    // (Written out: a lambda here would not take the function's target.)
    __m256i sum = _mm256_setzero_si256();
    for (const std::ptrdiff_t delta : kOtherEight) {
      sum = _mm256_add_epi16(sum, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + delta))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(others + at), sum);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(middle + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre)));
    if (at + 16 == count) break;
  }
}
#endif

// A row no wider than the image whose neighbourhood stays inside the block.
// Of a pixel's nine bytes only the left one can have been replaced by this
// row's own pass (in place); the rest are summed for the whole row first, so
// that the pass itself carries one addition and the quotient from pixel to
// pixel. The exception is the top-right neighbour of column 319, which is
// the row's own first pixel: that pixel is summed when it is reached.
void BlurRow(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t row, std::uint16_t width,
             const Quotient& quotient, std::uint16_t lane_multiplier) {
  const bool in_place = source == destination;
  std::array<std::uint16_t, kRow> others;
  std::array<std::uint8_t, kRow> middle;
  const std::uint32_t summed_ahead = std::min<std::uint32_t>(width, kRow - 1);
  std::fill(others.begin() + summed_ahead, others.end(), std::uint16_t{0});
  std::uint32_t i = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time in 16-bit lanes, the last sixteen overlapping
  // the ones before when the row is not a multiple of them: the sums only
  // read the source, so the overlap is summed again to the same values, and
  // no loads go beyond the bytes the one-by-one sums read.
#if defined(PRISM_BLUR_WIDE_SUMS)
  if (summed_ahead >= 16 && UseVectors256()) {
    SumOthersWide(source + row, summed_ahead, others.data(), middle.data());
    i = summed_ahead;
  } else
#endif
  if (summed_ahead >= 16) {
    const __m128i zero = _mm_setzero_si128();
    for (std::uint32_t at = 0;; at += 16) {
      if (at + 16 > summed_ahead) at = summed_ahead - 16;
      const std::uint8_t* centre = source + row + at;
      const auto bytes = [centre](std::ptrdiff_t delta) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + delta));
      };
      const __m128i n0 = bytes(-static_cast<std::ptrdiff_t>(kReach)), n1 = bytes(-kRow), n2 = bytes(1 - kRow);
      const __m128i n3 = bytes(0), n4 = bytes(1), n5 = bytes(kRow - 1), n6 = bytes(kRow), n7 = bytes(kReach);
      const auto sum = [&](auto widen) {
        return _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(widen(n0), widen(n1)), _mm_add_epi16(widen(n2), widen(n3))),
                             _mm_add_epi16(_mm_add_epi16(widen(n4), widen(n5)), _mm_add_epi16(widen(n6), widen(n7))));
      };
      const __m128i low = sum([zero](__m128i v) { return _mm_unpacklo_epi8(v, zero); });
      const __m128i high = sum([zero](__m128i v) { return _mm_unpackhi_epi8(v, zero); });
      _mm_storeu_si128(reinterpret_cast<__m128i*>(others.data() + at), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(others.data() + at + 8), high);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(middle.data() + at), n3);
      if (at + 16 == summed_ahead) break;
    }
    i = summed_ahead;
  }
#endif
  for (; i < summed_ahead; ++i) {
    const std::uint32_t o = row + i;
    others[i] = static_cast<std::uint16_t>(source[o - kReach] + source[o - kRow] + source[o - kRow + 1] + source[o] +
                                           source[o + 1] + source[o + kRow - 1] + source[o + kRow] +
                                           source[o + kReach]);
    middle[i] = source[o];
  }
  std::uint32_t left = source[row - 1];
#if defined(__SSE2__)
  if (in_place && lane_multiplier != 0) {
    ChainInLanes(others, summed_ahead, left, lane_multiplier, destination + row);
  } else
#endif
  {
    for (std::uint32_t i = 0; i < summed_ahead; ++i) {
      const std::uint8_t value = quotient(others[i] + left);
      destination[row + i] = value;
      left = in_place ? value : middle[i];
    }
  }
  for (std::uint32_t o = row + summed_ahead; o < row + width; ++o) {
    const std::uint32_t sum = source[o - kReach] + source[o - kRow] + source[o - kRow + 1] + source[o - 1] +
                              source[o] + source[o + 1] + source[o + kRow - 1] + source[o + kRow] +
                              source[o + kReach];
    destination[o] = quotient(sum);
  }
}

// Rows that reach past either end of the block: every offset wraps at 16 bits.
void BlurWrappingRow(const platform::Segment& source, platform::Segment& destination, std::uint16_t row,
                     std::uint16_t width, const Quotient& quotient) {
  for (std::uint16_t i = 0; i < width; ++i) {
    const auto o = static_cast<std::uint16_t>(row + i);
    auto at = [&](int delta) { return source[static_cast<std::uint16_t>(o + delta)]; };
    const std::uint32_t sum = at(-321) + at(-320) + at(-319) + at(-1) + at(0) + at(1) + at(319) + at(320) + at(321);
    destination[o] = quotient(sum);
  }
}

}  // namespace

void BoxBlur(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
             const platform::Segment& source, platform::Segment& destination, std::uint8_t divisor) {
  if (divisor == 0) return;
  const Quotient quotient(divisor);
  const std::uint16_t lane_multiplier = LaneMultiplier(divisor);
  // Each row starts 320 bytes after the one before (the pixel loop moves on
  // width bytes, the row end 320 - width more); all of it 16-bit.
  auto row = static_cast<std::uint16_t>(y * kRow + x);
  for (std::uint32_t r = 0; r < height; ++r) {
    if (width <= kRow && row >= kReach && std::uint32_t{row} + width + kReach <= platform::kSegmentBytes) {
      BlurRow(source.data(), destination.data(), row, width, quotient, lane_multiplier);
    } else {
      BlurWrappingRow(source, destination, row, width, quotient);
    }
    row = static_cast<std::uint16_t>(row + kRow);
  }
}

}  // namespace prism::display
