#include "platform/gf1_mixer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/gf1_gain.h"
#include "platform/gf1_stretch.h"

namespace prism::platform {

namespace {

constexpr std::uint32_t kFractionMask = (1u << kAddressFractionBits) - 1;
constexpr std::uint32_t kSampleAddressMask = kGf1MemoryBytes - 1;

// One sample as the card reads it: a signed byte, or a signed little-endian
// word at the translated address. 8-bit samples are left in their own units
// here; the mix scales them by 256 to the 16-bit range.
template <bool kWide>
inline std::int32_t SampleAt(const std::uint8_t* memory, std::uint32_t address) {
  if constexpr (kWide) {
    const std::uint32_t byte = WideSampleByteAddress(address & kSampleAddressMask);
    return static_cast<std::int16_t>(memory[byte] | (memory[byte + 1] << 8));
  } else {
    return static_cast<std::int8_t>(memory[address & kSampleAddressMask]);
  }
}

// What the interpolation needs of a frame: the addressed sample and the rise
// to the next sample in memory (whatever the loop: the byte stored just
// after a loop end is heard).
struct SamplePair {
  std::int32_t low;
  std::int32_t rise;
};

template <bool kWide>
inline SamplePair Fetch(const std::uint8_t* memory, std::uint32_t position) {
  const std::uint32_t address = position >> kAddressFractionBits;
  std::int32_t s0, s1;
  if constexpr (kWide && std::endian::native == std::endian::little) {
    // Both words with one load, unless the partner lies across the end of
    // the half bank, where the card's addressing wraps to the bank's start.
    if ((address & 0x1FFFFu) != 0x1FFFFu) {
      std::uint32_t pair;
      std::memcpy(&pair, memory + WideSampleByteAddress(address), sizeof pair);
      s0 = static_cast<std::int16_t>(pair & 0xFFFFu);
      s1 = static_cast<std::int32_t>(pair) >> 16;
    } else {
      s0 = SampleAt<kWide>(memory, address);
      s1 = SampleAt<kWide>(memory, address + 1);
    }
  } else {
    s0 = SampleAt<kWide>(memory, address);
    s1 = SampleAt<kWide>(memory, address + 1);
  }
  return {s0, s1 - s0};
}

// What a boundary or a ramp limit changes. Passed and returned by value, so
// that the loops keep their state in registers.
struct AddressState {
  std::uint32_t position;
  std::uint8_t control;
};
struct RampState {
  std::int32_t volume;
  std::uint8_t control;
};

// The address has moved to or past the end. The overshoot is carried into the
// loop so that loop periods stay exact at any step.
AddressState CrossEnd(AddressState state, std::uint8_t ramp_control, std::uint32_t start, std::uint32_t end) {
  auto& [position, control] = state;
  if ((control & kVoiceIrqEnable) != 0) control |= kVoiceIrqPending;
  if ((control & kVoiceLoop) != 0) {
    const std::uint32_t overshoot = position - end;
    if ((control & kVoiceBidirectional) != 0) {
      control ^= kVoiceBackward;
      position = (end - overshoot) & kAddressMask;
    } else {
      position = (start + overshoot) & kAddressMask;
    }
  } else if ((ramp_control & kRampRollover) != 0) {
    position &= kAddressMask;
  } else {
    control |= kVoiceStopped;
    position = end;
  }
  return state;
}

// The address would move to or below the start; the position has not moved yet.
AddressState CrossStart(AddressState state, std::uint8_t ramp_control, std::uint32_t step, std::uint32_t start,
                        std::uint32_t end) {
  auto& [position, control] = state;
  const std::int64_t moved = static_cast<std::int64_t>(position) - step;
  const auto overshoot = static_cast<std::uint32_t>(static_cast<std::int64_t>(start) - moved);
  if ((control & kVoiceIrqEnable) != 0) control |= kVoiceIrqPending;
  if ((control & kVoiceLoop) != 0) {
    if ((control & kVoiceBidirectional) != 0) {
      control ^= kVoiceBackward;
      position = (start + overshoot) & kAddressMask;
    } else {
      position = (end - overshoot) & kAddressMask;
    }
  } else if ((ramp_control & kRampRollover) != 0) {
    // Below address 0 the accumulator wraps to the top of the megabyte.
    position = static_cast<std::uint32_t>(moved) & kAddressMask;
  } else {
    control |= kVoiceStopped;
    position = start;
  }
  return state;
}

// The ramp at or past its limit: loop, turn or stop there.
RampState ReachRampLimit(RampState state, std::int32_t low, std::int32_t high) {
  auto& [volume, control] = state;
  if ((control & kRampIrqEnable) != 0) control |= kRampIrqPending;
  const bool up = (control & kRampDown) == 0;
  if ((control & kRampLoop) != 0) {
    const std::int32_t overshoot = up ? volume - high : low - volume;
    if ((control & kRampBidirectional) != 0) {
      control ^= kRampDown;
      volume = up ? high - overshoot : low + overshoot;
    } else {
      volume = up ? low + overshoot : high - overshoot;
    }
  } else {
    control |= kRampStopped;
    volume = up ? high : low;
  }
  volume = std::clamp(volume, 0, 4095);
  return state;
}

// One ramp update: the increment moves the volume toward the end (up) or
// the start (down) register's level.
inline RampState StepRamp(RampState state, std::int32_t increment, std::int32_t low, std::int32_t high) {
  if ((state.control & kRampDown) == 0) {
    state.volume += increment;
    if (state.volume >= high) return ReachRampLimit(state, low, high);
  } else {
    state.volume -= increment;
    if (state.volume <= low) return ReachRampLimit(state, low, high);
  }
  return state;
}

// Whether the frames from position on, step apart, all read their pair of
// samples with one load: not across the top of memory for 8-bit data, nor
// across the end of a half bank for 16-bit data, where the card's
// addressing wraps.
template <bool kWide>
bool PairsLoadWhole(std::uint32_t position, std::uint32_t signed_step, std::uint32_t frames) {
  const std::uint32_t first = position >> kAddressFractionBits;
  const std::uint32_t last = (position + (frames - 1) * signed_step) >> kAddressFractionBits;
  const std::uint32_t low = std::min(first, last);
  const std::uint32_t high = std::max(first, last);
  if constexpr (kWide) {
    return (low >> 17) == (high >> 17) && (high & 0x1FFFFu) != 0x1FFFFu;
  } else {
    return high < kSampleAddressMask;
  }
}

// One frame into the sum, in the order of operations every frame keeps,
// alone or four at a time.
inline void MixOne(std::int32_t low, std::int32_t rise, std::uint32_t position, std::int32_t volume,
                   float pan_left, float pan_right, float* left, float* right) {
  constexpr float kPerFraction = 1.0f / (1 << kAddressFractionBits);
  const float weight = static_cast<float>(static_cast<std::int32_t>(position & kFractionMask)) * kPerFraction;
  const float sample = static_cast<float>(low) + static_cast<float>(rise) * weight;
  const float scaled = sample * VolumeGain(volume);
  *left += scaled * pan_left;
  *right += scaled * pan_right;
}

template <bool kWide>
inline void MixFetched(const std::uint8_t* memory, std::uint32_t position, std::int32_t volume, float pan_left,
                       float pan_right, float* left, float* right) {
  const SamplePair pair = Fetch<kWide>(memory, position);
  MixOne(pair.low, pair.rise, position, volume, pan_left, pan_right, left, right);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define PRISM_GF1_AVX2 1
// Eight frames' sample pairs by scalar loads (faster here than AVX2's
// gather), kBytes from each byte address.
template <int kBytes>
__attribute__((target("avx2"))) inline __m256i LoadPairs(const std::uint8_t* memory, __m256i bytes) {
  alignas(32) std::uint32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), bytes);
  std::uint32_t v[8];
  for (int k = 0; k < 8; ++k) {
    if constexpr (kBytes == 4) {
      std::memcpy(&v[k], memory + at[k], 4);
    } else {
      std::uint16_t h;
      std::memcpy(&h, memory + at[k], 2);
      v[k] = h;
    }
  }
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
}

// Eight frames at a time where the CPU has AVX2: only the operations of the
// SSE2 path in 256-bit form (no FMA, which would round differently), so the
// samples are the same on every x86-64. Returns how many frames it mixed, a
// multiple of 8; the caller has checked that every load stays inside
// memory.
template <bool kWide, bool kLinear, bool kShuffle>
__attribute__((target("avx2"))) std::uint32_t MixStretchAvx2(const std::uint8_t* memory, std::uint32_t position,
                                                             std::uint32_t signed_step, std::uint32_t frames,
                                                             std::uint32_t offset, const VolumeRun& volumes,
                                                             float pan_left, float pan_right, float* left_sum,
                                                             float* right_sum) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i linear_volume =
      _mm256_add_epi32(_mm256_set1_epi32(volumes.first), _mm256_mullo_epi32(_mm256_set1_epi32(volumes.delta), lanes));
  const __m256i volume_step = _mm256_set1_epi32(8 * volumes.delta);
  const auto step = static_cast<int>(signed_step);
  __m256i positions = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(position)),
                                       _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  const __m256i step8 = _mm256_set1_epi32(static_cast<int>(8 * signed_step));
  const __m256i byte_offset = _mm256_set1_epi32(static_cast<int>(offset));
  const __m256i fraction_mask = _mm256_set1_epi32(static_cast<int>(kFractionMask));
  const __m256i bias = _mm256_set1_epi32(111 << 23);
  const __m256 per_fraction = _mm256_set1_ps(1.0f / (1 << kAddressFractionBits));
  const __m256 left = _mm256_set1_ps(pan_left);
  const __m256 right = _mm256_set1_ps(pan_right);
  // Shuffled pairs: each group of four frames finds its pairs in the 16
  // bytes from its lowest address, the first frame's going forward, the
  // last one's going backward.
  const bool backward = static_cast<std::int32_t>(signed_step) < 0;
  const std::uint32_t lowest_frame = backward ? 3 : 0;
  const __m256i lowest_lane = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(lowest_frame)),
                                               _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4));
  std::uint32_t group_position = position + lowest_frame * signed_step;
  std::uint32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m256i address = _mm256_srli_epi32(positions, kAddressFractionBits);
    __m256i low, high;
    __m256i pairs;
    if constexpr (kShuffle) {
      const std::uint32_t first = group_position >> kAddressFractionBits;
      const std::uint32_t second = (group_position + 4 * signed_step) >> kAddressFractionBits;
      group_position += 8 * signed_step;
      const std::uint8_t* first_bytes = memory + (kWide ? offset + 2 * first : first);
      const std::uint8_t* second_bytes = memory + (kWide ? offset + 2 * second : second);
      const __m256i block =
          _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first_bytes))),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(second_bytes)), 1);
      const __m256i relative = _mm256_sub_epi32(address, _mm256_permutevar8x32_epi32(address, lowest_lane));
      __m256i control;
      if constexpr (kWide) {
        // Bytes 2r to 2r + 3: the word and the next.
        const __m256i twice = _mm256_add_epi32(relative, relative);
        const __m256i spread = _mm256_add_epi32(twice, _mm256_slli_epi32(twice, 8));
        control = _mm256_add_epi32(_mm256_add_epi32(spread, _mm256_slli_epi32(spread, 16)),
                                   _mm256_set1_epi32(0x03020100));
      } else {
        // Bytes r and r + 1, zero above.
        control = _mm256_add_epi32(_mm256_add_epi32(relative, _mm256_slli_epi32(relative, 8)),
                                   _mm256_set1_epi32(static_cast<int>(0x80800100u)));
      }
      pairs = _mm256_shuffle_epi8(block, control);
    } else if constexpr (kWide) {
      pairs = LoadPairs<4>(memory, _mm256_add_epi32(byte_offset, _mm256_add_epi32(address, address)));
    } else {
      pairs = LoadPairs<2>(memory, address);
    }
    if constexpr (kWide) {
      low = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
      high = _mm256_srai_epi32(pairs, 16);
    } else {
      low = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 24), 24);
      high = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 24);
    }
    const __m256i rise = _mm256_sub_epi32(high, low);
    const __m256 weight =
        _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(positions, fraction_mask)), per_fraction);
    const __m256 sample = _mm256_add_ps(_mm256_cvtepi32_ps(low), _mm256_mul_ps(_mm256_cvtepi32_ps(rise), weight));
    positions = _mm256_add_epi32(positions, step8);
    __m256i volume;
    if constexpr (kLinear) {
      volume = linear_volume;
      linear_volume = _mm256_add_epi32(linear_volume, volume_step);
    } else {
      volume = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(volumes.table + i));
    }
    const __m256 gain = _mm256_andnot_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(volume, _mm256_setzero_si256())),
                                         _mm256_castsi256_ps(_mm256_add_epi32(_mm256_slli_epi32(volume, 15), bias)));
    const __m256 scaled = _mm256_mul_ps(sample, gain);
    const __m256 to_left = _mm256_mul_ps(scaled, left);
    const __m256 to_right = _mm256_mul_ps(scaled, right);
    _mm256_storeu_ps(left_sum + i, _mm256_add_ps(_mm256_loadu_ps(left_sum + i), to_left));
    _mm256_storeu_ps(right_sum + i, _mm256_add_ps(_mm256_loadu_ps(right_sum + i), to_right));
  }
  return i;
}

// Whether every group of four frames of the stretch finds its pairs in the
// 16 bytes from its lowest address, and those bytes lie inside memory.
template <bool kWide>
bool ShufflesPairs(std::uint32_t position, std::uint32_t signed_step, std::uint32_t frames, std::uint32_t offset) {
  const auto magnitude = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(signed_step))));
  if (magnitude > 0x3FFFu) return false;
  // The most addresses that three steps can move on, from any fraction.
  const std::uint32_t span = (kFractionMask + 3 * magnitude) >> kAddressFractionBits;
  const std::uint32_t first = position >> kAddressFractionBits;
  const std::uint32_t last = (position + (frames - 1) * signed_step) >> kAddressFractionBits;
  const std::uint32_t high = std::max(first, last);
  if constexpr (kWide) {
    return span <= 6 && offset + 2 * high + 16 <= kGf1MemoryBytes;
  } else {
    return span <= 14 && high + 16 <= kGf1MemoryBytes;
  }
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// A stretch of frames with no boundary before its last: the address moves
// by the same step each frame, so the frames go through the vector unit,
// sixteen frames at a time from 128 bytes of sample memory with AVX-512,
// else four or eight frames with their loads scalar.
template <bool kWide>
void MixStretch(const std::uint8_t* memory, std::uint32_t position, std::uint32_t signed_step, std::uint32_t frames,
                const VolumeRun& run, float pan_left, float pan_right, float* left_sum, float* right_sum) {
  if (frames == 0) return;
  // (The run is taken by reference and its fields one by one: a copy whole,
  // just after the fields were stored one by one, waits for the stores.)
  VolumeRun volumes{run.table, run.first, run.delta};
  if (run.lines != nullptr) {
    // The lines the stretch meets, from the one its first frame is on,
    // their starts counted from that frame.
    const std::int32_t from = run.shift;
    const std::int32_t to = from + static_cast<std::int32_t>(frames);
    std::uint32_t first_line = 0;
    while (first_line + 1 < run.line_count && run.lines[first_line + 1].start <= from) ++first_line;
    std::uint32_t last_line = first_line;
    while (last_line + 1 < run.line_count && run.lines[last_line + 1].start < to) ++last_line;
    if (first_line == last_line) {
      volumes = VolumeRun{nullptr, run.At(0), run.lines[first_line].delta};
    } else {
      std::array<VolumeLine, kMostVolumeLines> met;
      const std::uint32_t count = last_line - first_line + 1;
      for (std::uint32_t j = 0; j < count; ++j) {
        const VolumeLine& line = run.lines[first_line + j];
        met[j] = {line.start - from, line.first, line.delta};
      }
      if (MixStretchWithAvx512({memory, position, signed_step, frames, nullptr, 0, 0, met.data(), count,
                                pan_left, pan_right, left_sum, right_sum},
                               kWide)) {
        return;
      }
      // Otherwise line by line.
      for (std::uint32_t j = 0; j < count; ++j) {
        const std::int32_t begin = std::max(met[j].start, 0);
        const std::int32_t end = j + 1 < count ? met[j + 1].start : static_cast<std::int32_t>(frames);
        const auto skipped = static_cast<std::uint32_t>(begin);
        MixStretch<kWide>(memory, position + skipped * signed_step, signed_step, static_cast<std::uint32_t>(end - begin),
                          VolumeRun{nullptr, met[j].first + (begin - met[j].start) * met[j].delta, met[j].delta},
                          pan_left, pan_right, left_sum + skipped, right_sum + skipped);
      }
      return;
    }
  }
  if (volumes.table == nullptr && volumes.first == 0) {
    // A frame at volume 0 adds a zero (of either sign) to each sum, which
    // leaves it as it is: a sum starts at +0 and never becomes -0. On a line
    // only the first frame can be silent.
    if (volumes.delta == 0) return;
    position += signed_step;
    --frames;
    volumes = volumes.From(1);
    ++left_sum;
    ++right_sum;
  }
  if (MixStretchWithAvx512(
          {memory, position, signed_step, frames, volumes.table, volumes.first, volumes.delta, nullptr, 0, pan_left,
           pan_right, left_sum, right_sum},
          kWide)) {
    return;
  }
  std::uint32_t i = 0;
#if defined(__SSE2__)
  if (frames >= 4 && PairsLoadWhole<kWide>(position, signed_step, frames)) {
    // 16-bit data: in a stretch inside one half bank, the byte address is
    // twice the word address less a constant.
    // (Unsigned arithmetic: the sum wraps back into the bank.)
    const std::uint32_t first_word = position >> kAddressFractionBits;
    const std::uint32_t offset = kWide ? WideSampleByteAddress(first_word) - 2 * first_word : 0;
#if defined(PRISM_GF1_AVX2)
    if (kHaveAvx2 && frames >= 8) {
      const auto kernel = [&]<bool kShuffle>() {
        return volumes.table == nullptr ? MixStretchAvx2<kWide, true, kShuffle>(memory, position, signed_step, frames,
                                                                                offset, volumes, pan_left, pan_right,
                                                                                left_sum, right_sum)
                                        : MixStretchAvx2<kWide, false, kShuffle>(memory, position, signed_step, frames,
                                                                                 offset, volumes, pan_left, pan_right,
                                                                                 left_sum, right_sum);
      };
      i = ShufflesPairs<kWide>(position, signed_step, frames, offset) ? kernel.template operator()<true>()
                                                                       : kernel.template operator()<false>();
      position += i * signed_step;
    }
#endif
    const auto pair_at = [memory, offset](std::uint32_t at) -> std::int32_t {
      const std::uint32_t address = at >> kAddressFractionBits;
      if constexpr (kWide) {
        std::uint32_t pair;
        std::memcpy(&pair, memory + (offset + 2 * address), sizeof pair);
        return static_cast<std::int32_t>(pair);
      } else {
        // Eight-bit data sits at its address itself; the offset is for the
        // 16-bit half banks (clang asks that a capture be used in every form).
        static_cast<void>(offset);
        std::uint16_t pair;
        std::memcpy(&pair, memory + address, sizeof pair);
        return pair;
      }
    };
    const __m128i fraction_mask = _mm_set1_epi32(static_cast<int>(kFractionMask));
    const __m128i bias = _mm_set1_epi32(111 << 23);
    const __m128 per_fraction = _mm_set1_ps(1.0f / (1 << kAddressFractionBits));
    const __m128 left = _mm_set1_ps(pan_left);
    const __m128 right = _mm_set1_ps(pan_right);
    for (; i + 4 <= frames; i += 4) {
      const std::uint32_t p1 = position + signed_step;
      const std::uint32_t p2 = p1 + signed_step;
      const std::uint32_t p3 = p2 + signed_step;
      const __m128i pairs = _mm_setr_epi32(pair_at(position), pair_at(p1), pair_at(p2), pair_at(p3));
      const __m128i positions = _mm_setr_epi32(static_cast<int>(position), static_cast<int>(p1),
                                               static_cast<int>(p2), static_cast<int>(p3));
      position = p3 + signed_step;
      __m128i low, high;
      if constexpr (kWide) {
        low = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
        high = _mm_srai_epi32(pairs, 16);
      } else {
        low = _mm_srai_epi32(_mm_slli_epi32(pairs, 24), 24);
        high = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 24);
      }
      const __m128i rise = _mm_sub_epi32(high, low);
      const __m128 weight = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(positions, fraction_mask)), per_fraction);
      const __m128 sample = _mm_add_ps(_mm_cvtepi32_ps(low), _mm_mul_ps(_mm_cvtepi32_ps(rise), weight));
      // VolumeGain four at a time: volume 0 is silence.
      const __m128i volume =
          volumes.table != nullptr
              ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(volumes.table + i))
              : _mm_setr_epi32(volumes.At(i), volumes.At(i + 1), volumes.At(i + 2), volumes.At(i + 3));
      const __m128 gain = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(volume, _mm_setzero_si128())),
                                        _mm_castsi128_ps(_mm_add_epi32(_mm_slli_epi32(volume, 15), bias)));
      const __m128 scaled = _mm_mul_ps(sample, gain);
      const __m128 to_left = _mm_mul_ps(scaled, left);
      const __m128 to_right = _mm_mul_ps(scaled, right);
      _mm_storeu_ps(left_sum + i, _mm_add_ps(_mm_loadu_ps(left_sum + i), to_left));
      _mm_storeu_ps(right_sum + i, _mm_add_ps(_mm_loadu_ps(right_sum + i), to_right));
    }
  }
#endif
  for (; i < frames; ++i) {
    MixFetched<kWide>(memory, position, volumes.At(i), pan_left, pan_right, left_sum + i, right_sum + i);
    position += signed_step;
  }
}

// The address side over a piece of frames, mixed at the volumes the ramp
// gave. Boundaries are rare: the frames up to the one that reaches the next
// boundary run as a stretch with nothing to test, then the boundary takes
// its turn.
template <bool kWide>
void WalkAddress(Gf1Voice& voice, const std::uint8_t* memory, std::uint32_t frames, const VolumeRun& volumes,
                 float pan_left, float pan_right, float* left_sum, float* right_sum) {
  std::uint32_t position = voice.position_fx9;
  std::uint8_t control = voice.control;
  const std::uint8_t ramp_control = voice.ramp_control;
  const std::uint32_t start = voice.start_fx9;
  const std::uint32_t end = voice.end_fx9;
  // FC counts 1/1024 sample; the accumulator takes FC / 2 in 1/512 units.
  const std::uint32_t step = voice.frequency >> 1;
  const auto running = [](std::uint8_t c) { return (c & (kVoiceStopped | kVoiceStop)) == 0; };
  std::uint32_t i = 0;
  while (i < frames && running(control)) {
    const bool forward = (control & kVoiceBackward) == 0;
    // Frames whose step stays clear of the boundary: forward, those that
    // stay below the end; backward, those that stay more than a step above
    // the start.
    std::uint32_t safe = 0;
    if (forward) {
      const std::uint32_t room = position < end ? end - position : 0;
      if (room > 0) safe = step == 0 ? frames : (room - 1) / step;
    } else {
      const std::uint32_t above = position > start ? position - start : 0;
      if (step == 0) {
        safe = above > 0 ? frames : 0;
      } else if (above > step) {
        safe = (above - step - 1) / step + 1;
      }
    }
    const std::uint32_t signed_step = forward ? step : 0u - step;
    if (safe >= frames - i) {
      const std::uint32_t run = frames - i;
      MixStretch<kWide>(memory, position, signed_step, run, volumes.From(i), pan_left, pan_right, left_sum + i,
                        right_sum + i);
      position += run * signed_step;
      i = frames;
      break;
    }
    // The safe frames and the one that reaches the boundary, whose address
    // is the next on the line.
    MixStretch<kWide>(memory, position, signed_step, safe + 1, volumes.From(i), pan_left, pan_right, left_sum + i,
                      right_sum + i);
    position += safe * signed_step;
    i += safe + 1;
    AddressState crossed;
    if (forward) {
      crossed = CrossEnd({position + step, control}, ramp_control, start, end);
    } else {
      crossed = CrossStart({position, control}, ramp_control, step, start, end);
    }
    position = crossed.position;
    control = crossed.control;
  }
  voice.position_fx9 = position;
  voice.control = control;
  // A stopped voice holds the sample at its address.
  MixStretch<kWide>(memory, position, 0, frames - i, volumes.From(i), pan_left, pan_right, left_sum + i,
                    right_sum + i);
}

// The volume side over a chunk: each frame's 12-bit volume, then the ramp
// update on the frames the ramp rate picks (every 8^rate-th frame of the
// card's clock).
void WalkRamp(Gf1Voice& voice, std::uint64_t first_frame, std::uint32_t frames, std::int32_t* volumes) {
  std::int32_t volume = voice.volume & 0xFFF;
  std::uint8_t control = voice.ramp_control;
  const std::int32_t increment = voice.ramp_rate & 0x3F;
  const std::int32_t low = voice.ramp_start << 4;
  const std::int32_t high = voice.ramp_end << 4;
  const std::uint64_t period_mask = (std::uint64_t{1} << (3 * (voice.ramp_rate >> 6))) - 1;
  const auto running = [](std::uint8_t c) { return (c & (kRampStopped | kRampStop)) == 0; };
  const bool was_running = running(control);

  std::uint32_t i = 0;
  while (i < frames && running(control)) {
    // Frames before the next update keep their volume.
    const std::uint64_t phase = (first_frame + i) & period_mask;
    const std::uint64_t wait = phase == 0 ? 0 : period_mask + 1 - phase;
    if (wait >= frames - i) break;
    std::fill(volumes + i, volumes + i + wait, volume);
    i += static_cast<std::uint32_t>(wait);
    if (period_mask == 0) {
      // An update every frame: the ones that stay short of the limit run as
      // one stretch with nothing to test.
      const bool up = (control & kRampDown) == 0;
      const std::int32_t distance = up ? high - volume : volume - low;
      std::uint32_t safe = 0;
      if (distance > 0) safe = increment == 0 ? frames : static_cast<std::uint32_t>((distance - 1) / increment);
      const std::uint32_t run = std::min(safe, frames - i);
      const std::int32_t delta = up ? increment : -increment;
      std::int32_t* stretch = volumes + i;
      for (std::uint32_t j = 0; j < run; ++j) {
        stretch[j] = volume;
        volume += delta;
      }
      i += run;
      if (i >= frames) break;
    }
    // The update that may reach the limit.
    volumes[i++] = volume;
    const RampState stepped = StepRamp({volume, control}, increment, low, high);
    volume = stepped.volume;
    control = stepped.control;
  }
  if (was_running) {
    voice.volume = static_cast<std::uint16_t>(volume);
    voice.ramp_control = control;
  }
  if (i < frames) std::fill(volumes + i, volumes + frames, volume);
}

// How many of the next frames (up to frames) have volumes on a line: all of
// them while the ramp stands; for a slow ramp, those up to its next update;
// for a ramp that steps every frame, those up to the one whose step reaches
// its limit. An update that falls on the last of them is the one frame off
// the line, and a frame's update follows its own volume, so the line ends
// with it. The ramp moves on over the frames as WalkRamp would move it; run
// gets the line.
std::uint32_t LinearRamp(Gf1Voice& voice, std::uint64_t first_frame, std::uint32_t frames, VolumeRun& run) {
  const std::int32_t volume = voice.volume & 0xFFF;
  run = {nullptr, volume, 0};
  voice.volume = static_cast<std::uint16_t>(volume);
  if (!voice.RampRunning()) return frames;
  const std::int32_t increment = voice.ramp_rate & 0x3F;
  const std::int32_t low = voice.ramp_start << 4;
  const std::int32_t high = voice.ramp_end << 4;
  const std::uint64_t period_mask = (std::uint64_t{1} << (3 * (voice.ramp_rate >> 6))) - 1;
  std::uint32_t before_update = 0;
  if (period_mask != 0) {
    const std::uint64_t phase = first_frame & period_mask;
    const std::uint64_t wait = phase == 0 ? 0 : period_mask + 1 - phase;
    if (wait >= frames) return frames;
    before_update = static_cast<std::uint32_t>(wait);
  } else {
    const bool up = (voice.ramp_control & kRampDown) == 0;
    const std::int32_t distance = up ? high - volume : volume - low;
    if (distance > 0) {
      const std::uint32_t safe = increment == 0 ? frames : static_cast<std::uint32_t>((distance - 1) / increment);
      if (safe >= frames) {
        run.delta = up ? increment : -increment;
        voice.volume = static_cast<std::uint16_t>(volume + static_cast<std::int32_t>(frames) * run.delta);
        return frames;
      }
      before_update = safe;
      run.delta = up ? increment : -increment;
    }
  }
  const std::int32_t last = volume + static_cast<std::int32_t>(before_update) * run.delta;
  const RampState stepped = StepRamp({last, voice.ramp_control}, increment, low, high);
  voice.volume = static_cast<std::uint16_t>(stepped.volume);
  voice.ramp_control = stepped.control;
  return before_update + 1;
}

template <bool kWide>
struct VoicePan {
  explicit VoicePan(const Gf1Voice& voice) {
    const Gf1PanLaw& pan = PanLaw();
    // 8-bit data is scaled to the 16-bit range along with the pan.
    constexpr float kSampleScale = kWide ? 1.0f : 256.0f;
    left = pan.left[voice.pan & 0x0F] * kSampleScale;
    right = pan.right[voice.pan & 0x0F] * kSampleScale;
  }
  float left;
  float right;
};

// Nothing moves: the voice holds its sample at its volume.
template <bool kWide>
HeldOutput HeldOutputOfStill(const Gf1Voice& voice, const std::uint8_t* memory) {
  const VoicePan<kWide> pan(voice);
  const SamplePair held = Fetch<kWide>(memory, voice.position_fx9);
  const auto fraction = static_cast<std::int32_t>(voice.position_fx9 & kFractionMask);
  const float weight = static_cast<float>(fraction) / (1 << kAddressFractionBits);
  const float sample =
      (static_cast<float>(held.low) + static_cast<float>(held.rise) * weight) * VolumeGain(voice.volume & 0xFFF);
  return {sample * pan.left, sample * pan.right};
}

template <bool kWide>
void MixFrames(Gf1Voice& voice, const std::uint8_t* memory, std::uint64_t first_frame, std::uint32_t frames,
               float* left_sum, float* right_sum) {
  if (!voice.WaveRunning() && !voice.RampRunning()) {
    const HeldOutput held = HeldOutputOfStill<kWide>(voice, memory);
    if (held.Silent()) return;
    AddHeldOutputs(&held, 1, frames, left_sum, right_sum);
    return;
  }
  const VoicePan<kWide> pan(voice);
  const float pan_left = pan.left;
  const float pan_right = pan.right;

  // The two sides can run one after the other: each frame of both acts on
  // the state of that frame, the ramp never looks at the address, and the
  // address side reads only the rollover bit, which the ramp never changes.
  // Both sides step frame by frame from the voice's state, so the frames
  // can go in pieces: runs of lines of volumes, 32 frames or longer (the
  // vector kernel takes a line's start inside a group of frames), and the
  // rest (short lines: slow ramps' steps, ramps that keep meeting their
  // limits) through the ramp's table.
  constexpr std::uint32_t kShortestLine = 32;
  constexpr std::uint32_t kTablePiece = 64;
  std::array<std::int32_t, kTablePiece> table;
  std::array<VolumeLine, kMostVolumeLines> lines;
  for (std::uint32_t done = 0; done < frames;) {
    const std::uint32_t left = frames - done;
    // The ramp's lines as they come, up to a short one, so that the address
    // side walks them in one go.
    std::uint32_t line_count = 0;
    std::uint32_t piece = 0;
    while (piece < left && line_count < kMostVolumeLines) {
      const std::uint16_t volume_before = voice.volume;
      const std::uint8_t ramp_control_before = voice.ramp_control;
      VolumeRun line;
      const std::uint32_t length = LinearRamp(voice, first_frame + done + piece, left - piece, line);
      const bool is_short = length < kShortestLine && length < left - piece;
      // A line from silence goes alone: its first frame stays out of the
      // sums (see MixStretch).
      if (is_short || (line_count > 0 && line.first == 0)) {
        voice.volume = volume_before;
        voice.ramp_control = ramp_control_before;
        break;
      }
      lines[line_count++] = {static_cast<std::int32_t>(piece), line.first, line.delta};
      piece += length;
      if (line.first == 0) break;
    }
    VolumeRun volumes;
    if (line_count == 0) {
      piece = std::min(left, kTablePiece);
      WalkRamp(voice, first_frame + done, piece, table.data());
      volumes = {table.data(), 0, 0};
    } else if (line_count == 1) {
      volumes = {nullptr, lines[0].first, lines[0].delta};
    } else {
      volumes = {nullptr, 0, 0, lines.data(), line_count, 0};
    }
    WalkAddress<kWide>(voice, memory, piece, volumes, pan_left, pan_right, left_sum + done, right_sum + done);
    done += piece;
  }
}

#if defined(PRISM_GF1_AVX2)
__attribute__((target("avx2"))) std::uint32_t AddHeldOutputsAvx2(const HeldOutput* held, std::uint32_t count,
                                                                 std::uint32_t frames, float* left_sum,
                                                                 float* right_sum) {
  std::uint32_t i = 0;
  // Thirty-two frames a step, in four runs of eight per side: each run's
  // additions wait on one another, the runs' do not, so they fill the adder
  // instead of waiting on its latency voice after voice.
  for (; i + 32 <= frames; i += 32) {
    __m256 left[4], right[4];
    for (int run = 0; run < 4; ++run) {
      left[run] = _mm256_loadu_ps(left_sum + i + 8 * run);
      right[run] = _mm256_loadu_ps(right_sum + i + 8 * run);
    }
    for (std::uint32_t v = 0; v < count; ++v) {
      const __m256 held_left = _mm256_set1_ps(held[v].left);
      const __m256 held_right = _mm256_set1_ps(held[v].right);
      for (int run = 0; run < 4; ++run) {
        left[run] = _mm256_add_ps(left[run], held_left);
        right[run] = _mm256_add_ps(right[run], held_right);
      }
    }
    for (int run = 0; run < 4; ++run) {
      _mm256_storeu_ps(left_sum + i + 8 * run, left[run]);
      _mm256_storeu_ps(right_sum + i + 8 * run, right[run]);
    }
  }
  for (; i + 8 <= frames; i += 8) {
    __m256 left = _mm256_loadu_ps(left_sum + i);
    __m256 right = _mm256_loadu_ps(right_sum + i);
    for (std::uint32_t v = 0; v < count; ++v) {
      left = _mm256_add_ps(left, _mm256_set1_ps(held[v].left));
      right = _mm256_add_ps(right, _mm256_set1_ps(held[v].right));
    }
    _mm256_storeu_ps(left_sum + i, left);
    _mm256_storeu_ps(right_sum + i, right);
  }
  return i;
}
#endif

}  // namespace

HeldOutput StillOutputOf(Gf1Voice& voice, const std::uint8_t* memory) {
  if (SitsOnBoundaryWithIrq(voice)) voice.control |= kVoiceIrqPending;
  return (voice.control & kVoice16Bit) != 0 ? HeldOutputOfStill<true>(voice, memory)
                                            : HeldOutputOfStill<false>(voice, memory);
}

void AddHeldOutputs(const HeldOutput* held, std::uint32_t count, std::uint32_t frames, float* left_sum,
                    float* right_sum) {
  // Each sum takes the voices' outputs one after the other, in their order,
  // as a pass per voice would: only the trips through memory are fewer.
  std::uint32_t i = 0;
#if defined(PRISM_GF1_AVX2)
  if (kHaveAvx2) i = AddHeldOutputsAvx2(held, count, frames, left_sum, right_sum);
#endif
#if defined(__SSE2__)
  for (; i + 4 <= frames; i += 4) {
    __m128 left = _mm_loadu_ps(left_sum + i);
    __m128 right = _mm_loadu_ps(right_sum + i);
    for (std::uint32_t v = 0; v < count; ++v) {
      left = _mm_add_ps(left, _mm_set1_ps(held[v].left));
      right = _mm_add_ps(right, _mm_set1_ps(held[v].right));
    }
    _mm_storeu_ps(left_sum + i, left);
    _mm_storeu_ps(right_sum + i, right);
  }
#endif
  for (; i < frames; ++i) {
    float left = left_sum[i];
    float right = right_sum[i];
    for (std::uint32_t v = 0; v < count; ++v) {
      left += held[v].left;
      right += held[v].right;
    }
    left_sum[i] = left;
    right_sum[i] = right;
  }
}

bool SitsOnBoundaryWithIrq(const Gf1Voice& voice) {
  if ((voice.control & kVoiceIrqEnable) == 0 || (voice.control & kVoiceLoop) != 0) return false;
  if (voice.WaveRunning()) return false;
  if ((voice.control & kVoiceBackward) == 0) return voice.position_fx9 >= voice.end_fx9;
  return voice.position_fx9 <= voice.start_fx9;
}

void MixVoice(Gf1Voice& voice, const std::uint8_t* memory, std::uint64_t first_frame, std::uint32_t frames,
              float* left, float* right) {
  if (SitsOnBoundaryWithIrq(voice)) voice.control |= kVoiceIrqPending;
  if ((voice.control & kVoice16Bit) != 0) {
    MixFrames<true>(voice, memory, first_frame, frames, left, right);
  } else {
    MixFrames<false>(voice, memory, first_frame, frames, left, right);
  }
}

}  // namespace prism::platform
