#include <algorithm>
#include <cstdint>

#include "platform/gf1_ports.h"
#include "platform/gf1_stretch.h"
#include "platform/gf1_voice.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PRISM_GF1_AVX512 1
#endif

namespace prism::platform {

#if defined(PRISM_GF1_AVX512)

// GCC 12's AVX-512 intrinsics fill the lanes they leave undefined from a
// variable of their own, which its uninitialised-use warning then flags.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

constexpr std::uint32_t kFractionMask = (1u << kAddressFractionBits) - 1;

// Frames mixed at a time: one to a 32-bit lane of a 512-bit register.
constexpr std::uint32_t kLanes = 16;

// The most sample addresses that the sixteen frames of a group may span,
// so that all the bytes they read (a pair of bytes each for 8-bit data, of
// words for 16-bit data) lie within 64 bytes from the lowest, which the two
// 64-byte blocks around it hold; or, with an index relative to the lowest
// address, within the 128 bytes from it.
constexpr std::int64_t kNarrowSpan = 63;
constexpr std::int64_t kWideSpan = 30;
constexpr std::int64_t kFarNarrowSpan = 126;
constexpr std::int64_t kFarWideSpan = 62;

#define PRISM_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512vbmi")))

// The operations per frame differ from the scalar form, the bits do not.
// The scalar form computes sample = low + rise x (fraction / 512), then
// sample x gain. Here:
// - 8-bit: the permute puts each sample in the top byte of a word, so
//   madd(words, [512 - fraction, fraction]) is 2^17 x (512 low + rise x
//   fraction) / 512: exact, as is the scalar sum (under 2^17 in units of
//   1/512).
// - 16-bit: 512 low + float(rise x fraction), in one rounding, is 512 x
//   the scalar sum: the scalar product is rise x fraction rounded once and
//   scaled by a power of two, the sum of it and the exact low rounded once.
// Scaled by a power of two the sample rounds the same in its product with
// the gain, so the gain takes the power back: 2^-17 or 2^-9 (the gain
// stays a normal float).
template <bool kWide, bool kLinear, bool kFar>
struct Groups {
  static constexpr int kScaleBits = kWide ? 9 : 17;
  // Gains as float bits, (V12 << 15) + bias (see VolumeGain), the bias
  // lowered by the sample's scale: on a line of volumes the bits lie on a
  // line too. A line never holds volume 0 (the caller leaves silent frames
  // out); a table may.
  static constexpr std::int32_t kBias = (111 - kScaleBits) << 23;

  const std::uint8_t* memory;
  const std::int32_t* table;
  std::uint32_t offset;
  // The lowest address of a group is its first frame's going forward, its
  // last one's going backward.
  std::uint32_t lowest_position;
  std::uint32_t group_step;
  __m512i positions;
  __m512i step_of_group;
  __m512i gain_bits;
  __m512i gain_step;
  // A group across the start of a line: the lanes from cross_lanes on take
  // the new line's gains, the others the old line's.
  __m512i old_gain_bits;
  __mmask16 cross_lanes = 0;
  __m512 left_factor;
  __m512 right_factor;

  PRISM_AVX512_TARGET Groups(const Gf1Stretch& s, std::uint32_t byte_offset)
      : memory(s.memory), table(s.table), offset(byte_offset) {
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto step = static_cast<int>(s.signed_step);
    positions = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(s.position)),
                                 _mm512_mullo_epi32(_mm512_set1_epi32(step), lanes));
    step_of_group = _mm512_set1_epi32(static_cast<int>(kLanes * s.signed_step));
    const bool backward = static_cast<std::int32_t>(s.signed_step) < 0;
    lowest_position = s.position + (backward ? (kLanes - 1) * s.signed_step : 0u);
    group_step = kLanes * s.signed_step;
    gain_bits = _mm512_setzero_si512();
    gain_step = _mm512_setzero_si512();
    old_gain_bits = _mm512_setzero_si512();
    if constexpr (kLinear) {
      if (s.line_count > 1) {
        StartLine(0, s.lines[0]);
      } else {
        StartLine(s.first, s.delta);
      }
    }
    left_factor = _mm512_set1_ps(s.pan_left);
    right_factor = _mm512_set1_ps(s.pan_right);
  }

  // The next group's gains on the line from volume at its first frame.
  PRISM_AVX512_TARGET inline __attribute__((always_inline)) void StartLine(std::int32_t volume, std::int32_t delta) {
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto delta_bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(delta) << 15);
    gain_bits = _mm512_add_epi32(_mm512_set1_epi32((volume << 15) + kBias),
                                 _mm512_mullo_epi32(_mm512_set1_epi32(delta_bits), lanes));
    gain_step = _mm512_set1_epi32(static_cast<int>(kLanes * static_cast<std::uint32_t>(delta_bits)));
  }
  PRISM_AVX512_TARGET inline __attribute__((always_inline)) void StartLine(std::uint32_t i, const VolumeLine& line) {
    StartLine(line.first + (static_cast<std::int32_t>(i) - line.start) * line.delta, line.delta);
  }
  // The group from frame i on meets the start of line.
  PRISM_AVX512_TARGET inline __attribute__((always_inline)) void CrossLine(std::uint32_t i, const VolumeLine& line) {
    old_gain_bits = gain_bits;
    StartLine(i, line);
    cross_lanes = static_cast<__mmask16>(~((1u << (static_cast<std::uint32_t>(line.start) - i)) - 1));
  }

  // The next group's frames, scaled, for the left and the right sum; i is
  // the group's first frame, lanes_kept the frames that count.
  template <bool kCross>
  PRISM_AVX512_TARGET inline __attribute__((always_inline)) void Next(std::uint32_t i, __mmask16 lanes_kept,
                                                                      __m512& to_left, __m512& to_right) {
    const std::uint32_t word = lowest_position >> kAddressFractionBits;
    const std::uint32_t lowest_byte = kWide ? offset + 2 * word : word;
    const std::uint8_t* first;
    const std::uint8_t* second;
    __m512i address_bits = positions;
    if constexpr (kFar) {
      // The 128 bytes from the lowest, and positions from its address.
      first = memory + lowest_byte;
      second = first + 64;
      address_bits = _mm512_sub_epi32(positions, _mm512_set1_epi32(static_cast<int>(lowest_position & ~kFractionMask)));
    } else {
      // The two 64-byte blocks around the lowest byte: the even one's bytes
      // where address bit 6 is 0, the odd one's where it is 1.
      first = memory + ((lowest_byte + 64) & ~127u);
      second = memory + ((lowest_byte & ~127u) | 64);
    }
    lowest_position += group_step;
    // The permute's index for each byte of a frame's pair, from the address
    // bits of the position (the permute looks at the low 7 bits only, the
    // byte's place in the two blocks). 8-bit: the sample and the next in
    // bytes 1 and 3, zero below each. 16-bit: the four bytes of the word
    // and the next.
    __m512i index;
    __mmask64 keep;
    if constexpr (kWide) {
      index = _mm512_multishift_epi64_epi8(_mm512_set1_epi64(0x2828282808080808), address_bits);
      index = _mm512_add_epi8(_mm512_and_si512(index, _mm512_set1_epi8(static_cast<char>(0xFE))),
                              _mm512_set1_epi32(0x03020100));
      keep = ~0ull;
    } else {
      index = _mm512_multishift_epi64_epi8(_mm512_set1_epi64(0x2929292909090909), address_bits);
      index = _mm512_add_epi8(index, _mm512_set1_epi32(0x01000000));
      keep = 0xAAAAAAAAAAAAAAAAull;
    }
    const __m512i pairs =
        _mm512_maskz_permutex2var_epi8(keep, _mm512_loadu_si512(first), index, _mm512_loadu_si512(second));
    const __m512i fraction = _mm512_and_si512(positions, _mm512_set1_epi32(static_cast<int>(kFractionMask)));
    const __m512i low_weights = _mm512_set1_epi32(0x00000200);
    __m512 sample;
    if constexpr (kWide) {
      // The rise and 512 x the low word by multiply-adds of the word pair.
      const __m512i rise = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x0001FFFF));
      const __m512 low = _mm512_cvtepi32_ps(_mm512_madd_epi16(pairs, low_weights));
      sample = _mm512_add_ps(low, _mm512_cvtepi32_ps(_mm512_mullo_epi32(rise, fraction)));
    } else {
      // [512 - fraction, fraction] as two words: 65535 x fraction + 512.
      const __m512i weights =
          _mm512_add_epi32(_mm512_sub_epi32(_mm512_slli_epi32(fraction, 16), fraction), low_weights);
      sample = _mm512_cvtepi32_ps(_mm512_madd_epi16(pairs, weights));
    }
    positions = _mm512_add_epi32(positions, step_of_group);
    __m512 gain;
    if constexpr (kLinear) {
      if constexpr (kCross) {
        gain = _mm512_castsi512_ps(_mm512_mask_blend_epi32(cross_lanes, old_gain_bits, gain_bits));
      } else {
        gain = _mm512_castsi512_ps(gain_bits);
      }
      gain_bits = _mm512_add_epi32(gain_bits, gain_step);
    } else {
      const __m512i volume = _mm512_maskz_loadu_epi32(lanes_kept, table + i);
      gain = _mm512_castsi512_ps(_mm512_maskz_add_epi32(_mm512_test_epi32_mask(volume, volume),
                                                         _mm512_slli_epi32(volume, 15), _mm512_set1_epi32(kBias)));
    }
    const __m512 scaled = _mm512_mul_ps(sample, gain);
    to_left = _mm512_mul_ps(scaled, left_factor);
    to_right = _mm512_mul_ps(scaled, right_factor);
  }
};

// One group into the sums: the whole group, or the first frames of the
// last one.
template <bool kCross, typename G>
PRISM_AVX512_TARGET inline __attribute__((always_inline)) void MixGroup(G& groups, std::uint32_t i,
                                                                        std::uint32_t frames, float* left_sum,
                                                                        float* right_sum) {
  __m512 to_left, to_right;
  if (i + kLanes <= frames) {
    groups.template Next<kCross>(i, 0xFFFF, to_left, to_right);
    _mm512_storeu_ps(left_sum + i, _mm512_add_ps(_mm512_loadu_ps(left_sum + i), to_left));
    _mm512_storeu_ps(right_sum + i, _mm512_add_ps(_mm512_loadu_ps(right_sum + i), to_right));
  } else {
    // The group runs whole, only its first lanes count.
    const auto lanes_kept = static_cast<__mmask16>((1u << (frames - i)) - 1);
    groups.template Next<kCross>(i, lanes_kept, to_left, to_right);
    _mm512_mask_storeu_ps(left_sum + i, lanes_kept,
                          _mm512_add_ps(_mm512_maskz_loadu_ps(lanes_kept, left_sum + i), to_left));
    _mm512_mask_storeu_ps(right_sum + i, lanes_kept,
                          _mm512_add_ps(_mm512_maskz_loadu_ps(lanes_kept, right_sum + i), to_right));
  }
}

template <bool kWide, bool kLinear, bool kFar>
PRISM_AVX512_TARGET void MixGroups(const Gf1Stretch& s, std::uint32_t offset) {
  Groups<kWide, kLinear, kFar> groups(s, offset);
  float* const left_sum = s.left;
  float* const right_sum = s.right;
  const std::uint32_t frames = s.frames;
  std::uint32_t i = 0;
  if constexpr (kLinear) {
    // Line by line: the groups inside one, then the group across the next
    // one's start (lines lie more than a group apart).
    for (std::uint32_t line = 1; line < s.line_count; ++line) {
      const auto start = static_cast<std::uint32_t>(s.lines[line].start);
      for (; i + kLanes <= start; i += kLanes) MixGroup<false>(groups, i, frames, left_sum, right_sum);
      groups.CrossLine(i, s.lines[line]);
      MixGroup<true>(groups, i, frames, left_sum, right_sum);
      i += kLanes;
    }
  }
  for (; i < frames; i += kLanes) MixGroup<false>(groups, i, frames, left_sum, right_sum);
}

const bool kHaveAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");

}  // namespace

bool MixStretchWithAvx512(const Gf1Stretch& s, bool wide) {
  if (!kHaveAvx512) return false;
  if (s.frames == 0) return true;
  const auto step = static_cast<std::int64_t>(static_cast<std::int32_t>(s.signed_step));
  const std::int64_t magnitude = step < 0 ? -step : step;
  const std::int64_t span = (kFractionMask + (kLanes - 1) * magnitude) >> kAddressFractionBits;
  if (span > (wide ? kFarWideSpan : kFarNarrowSpan)) return false;
  const bool far = span > (wide ? kWideSpan : kNarrowSpan);
  // The last group runs whole, its frames past the stretch only read (and
  // are dropped): every position up to there has to address memory.
  const std::uint32_t padded = (s.frames + kLanes - 1) & ~(kLanes - 1);
  const std::int64_t first = s.position;
  const std::int64_t last = first + static_cast<std::int64_t>(padded - 1) * step;
  if (std::min(first, last) < 0) return false;
  const std::int64_t low_word = std::min(first, last) >> kAddressFractionBits;
  const std::int64_t high_word = std::max(first, last) >> kAddressFractionBits;
  // The highest block loaded ends within 128 bytes of the highest address.
  constexpr std::int64_t kBlocksBeyond = 128;
  std::uint32_t offset = 0;
  if (wide) {
    // The stretch's own frames stay in one half bank, their partners too,
    // where the byte address is twice the word address less a constant.
    const std::uint32_t first_word = s.position >> kAddressFractionBits;
    const std::uint32_t last_word = (s.position + (s.frames - 1) * s.signed_step) >> kAddressFractionBits;
    const std::uint32_t low = std::min(first_word, last_word);
    const std::uint32_t high = std::max(first_word, last_word);
    if ((low >> 17) != (high >> 17) || (high & 0x1FFFFu) == 0x1FFFFu) return false;
    const std::int64_t base = std::int64_t{WideSampleByteAddress(first_word)} - 2 * std::int64_t{first_word};
    if (base + 2 * low_word < 0 || base + 2 * high_word + kBlocksBeyond > kGf1MemoryBytes) return false;
    offset = static_cast<std::uint32_t>(base);
  } else if (high_word + kBlocksBeyond > kGf1MemoryBytes) {
    return false;
  }
  const bool linear = s.table == nullptr;
  using Kernel = void (*)(const Gf1Stretch&, std::uint32_t);
  // By data width, then volumes on a line or from a table, then the
  // index: near, far.
  static constexpr Kernel kKernels[2][2][2] = {
      {{MixGroups<false, false, false>, MixGroups<false, false, true>},
       {MixGroups<false, true, false>, MixGroups<false, true, true>}},
      {{MixGroups<true, false, false>, MixGroups<true, false, true>},
       {MixGroups<true, true, false>, MixGroups<true, true, true>}},
  };
  kKernels[wide][linear][far](s, offset);
  return true;
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#else

bool MixStretchWithAvx512(const Gf1Stretch&, bool) { return false; }

#endif

}  // namespace prism::platform
