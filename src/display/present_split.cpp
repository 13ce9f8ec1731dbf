#include "display/present_split.h"

#include <array>

#include "display/component_tables.h"
#include "display/palette.h"
#include "display/split_lines.h"
#include "display/wide_vectors.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PRISM_PRESENT_BYTE_SHUFFLES 1
#endif

namespace prism::display {

namespace sl = split_lines;

namespace {

#if defined(PRISM_PRESENT_BYTE_SHUFFLES)
// The shown bytes of both lines of a pair for every level, as byte tables
// of 256: four 64-byte vectors each.
struct PairBytes {
  alignas(64) std::array<std::uint8_t, 256> first;
  alignas(64) std::array<std::uint8_t, 256> second;
};

// Byte t of a vector from 4 t of the 128 bytes of two (or 64 of one).
alignas(64) constexpr std::array<std::uint8_t, 64> kEveryFourth = [] {
  std::array<std::uint8_t, 64> index{};
  for (std::size_t t = 0; t < index.size(); ++t) index[t] = static_cast<std::uint8_t>((4 * t) & 127);
  return index;
}();

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i LookUp(const std::uint8_t* table,
                                                                             __m512i levels) {
  const __m512i low = _mm512_permutex2var_epi8(_mm512_load_si512(table), levels, _mm512_load_si512(table + 64));
  const __m512i high =
      _mm512_permutex2var_epi8(_mm512_load_si512(table + 128), levels, _mm512_load_si512(table + 192));
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(levels), low, high);
}

// The levels of one line, source bytes 0, 4, ..., 316 of `in`: the first 64
// in `head`, the last 16 in the low bytes of `tail`. The last source bytes
// are read with a mask, so that nothing past byte 316 is touched.
struct LineLevels {
  __m512i head;
  __m512i tail;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline LineLevels GatherLineLevels(const std::uint8_t* in) {
  const __m512i every_fourth = _mm512_load_si512(kEveryFourth.data());
  const __m512i c0 = _mm512_loadu_si512(in);
  const __m512i c1 = _mm512_loadu_si512(in + 64);
  const __m512i c2 = _mm512_loadu_si512(in + 128);
  const __m512i c3 = _mm512_loadu_si512(in + 192);
  constexpr int kTailBytes = sl::kLineSourceSpan - 256;
  const __m512i c4 = _mm512_maskz_loadu_epi8((std::uint64_t{1} << kTailBytes) - 1, in + 256);
  const __m512i levels_0_31 = _mm512_permutex2var_epi8(c0, every_fourth, c1);
  const __m512i levels_32_63 = _mm512_permutex2var_epi8(c2, every_fourth, c3);
  // (The lane moves are the ones whose GCC 12 forms leave nothing
  // undefined: its casts and inserts warn as if they did.)
  return {_mm512_maskz_shuffle_i64x2(0xFF, levels_0_31, levels_32_63, 0x44),
          _mm512_permutex2var_epi8(c4, every_fourth, c4)};
}

constexpr __mmask64 kTailLevels = 0xFFFF;

// Both lines of a pair, 80 bytes each, from the levels of one source line,
// looked up 64 at a time in the two byte tables.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MakePairByteShuffles(const std::uint8_t* in,
                                                                                 const PairBytes& bytes,
                                                                                 std::uint8_t* first_out,
                                                                                 std::uint8_t* second_out) {
  const LineLevels levels = GatherLineLevels(in);
  _mm512_storeu_si512(first_out, LookUp(bytes.first.data(), levels.head));
  _mm512_mask_storeu_epi8(first_out + 64, kTailLevels, LookUp(bytes.first.data(), levels.tail));
  _mm512_storeu_si512(second_out, LookUp(bytes.second.data(), levels.head));
  _mm512_mask_storeu_epi8(second_out + 64, kTailLevels, LookUp(bytes.second.data(), levels.tail));
}

// The morph of MorphLevel for 64 pairs of levels: both moves made, the down
// move compared as signed bytes and the up move as unsigned, one chosen.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i MorphLevels(__m512i a, __m512i b,
                                                                                  __m512i step) {
  const __m512i down = _mm512_sub_epi8(a, step);
  const __m512i down_level = _mm512_mask_blend_epi8(_mm512_cmplt_epi8_mask(down, b), down, b);
  const __m512i up_level = _mm512_min_epu8(_mm512_add_epi8(a, step), b);
  return _mm512_mask_blend_epi8(_mm512_cmpgt_epu8_mask(a, b), up_level, down_level);
}

// The tables of a pair of lines for the morph: each line's component in
// both sources' tables.
struct MorphPairBytes {
  alignas(64) std::array<std::uint8_t, 256> from_first;
  alignas(64) std::array<std::uint8_t, 256> to_first;
  alignas(64) std::array<std::uint8_t, 256> from_second;
  alignas(64) std::array<std::uint8_t, 256> to_second;
  std::uint8_t first_base;
  std::uint8_t second_base;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i MorphShown(const std::uint8_t* from,
                                                                                 const std::uint8_t* to,
                                                                                 __m512i levels_a, __m512i levels_b,
                                                                                 __m512i step, __m512i base) {
  return _mm512_add_epi8(MorphLevels(LookUp(from, levels_a), LookUp(to, levels_b), step), base);
}

// Both lines of a pair of the morph, 64 pixels at a time. Any byte the
// tables hold takes the same rule, so no table needs its levels checked.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MakeMorphPairByteShuffles(
    const std::uint8_t* in_a, const std::uint8_t* in_b, const MorphPairBytes& bytes, std::uint8_t step_level,
    std::uint8_t* first_out, std::uint8_t* second_out) {
  const LineLevels a = GatherLineLevels(in_a);
  const LineLevels b = GatherLineLevels(in_b);
  const __m512i step = _mm512_set1_epi8(static_cast<char>(step_level));
  const __m512i first_base = _mm512_set1_epi8(static_cast<char>(bytes.first_base));
  const __m512i second_base = _mm512_set1_epi8(static_cast<char>(bytes.second_base));
  const std::uint8_t* from_first = bytes.from_first.data();
  const std::uint8_t* to_first = bytes.to_first.data();
  const std::uint8_t* from_second = bytes.from_second.data();
  const std::uint8_t* to_second = bytes.to_second.data();
  _mm512_storeu_si512(first_out, MorphShown(from_first, to_first, a.head, b.head, step, first_base));
  _mm512_mask_storeu_epi8(first_out + 64, kTailLevels,
                          MorphShown(from_first, to_first, a.tail, b.tail, step, first_base));
  _mm512_storeu_si512(second_out, MorphShown(from_second, to_second, a.head, b.head, step, second_base));
  _mm512_mask_storeu_epi8(second_out + 64, kTailLevels,
                          MorphShown(from_second, to_second, a.tail, b.tail, step, second_base));
}
#endif

}  // namespace

void PresentSplit(ConstFarAddress source, std::uint16_t destination_segment, std::uint16_t destination_offset,
                  std::uint16_t count) {
  // The two lines of a pair show components (0, 1), (2, 0) and (1, 2) of one
  // row. For each pair, one table gives both shown bytes of a level at
  // once, the first in bits 0-7 and the second in bits 16-23, so that two
  // entries shifted 8 apart interleave into the bytes of both lines. The
  // level plus the ramp base is an 8-bit add: it wraps as the card's byte
  // would.
  static constexpr std::array<std::array<int, 2>, 3> kPairComponents = {{{0, 1}, {2, 0}, {1, 2}}};
  std::array<std::array<std::uint32_t, 256>, 3> pair_tables;
  for (std::size_t pair = 0; pair < pair_tables.size(); ++pair) {
    const auto [first, second] = kPairComponents[pair];
    const ComponentTable& first_table = PrimaryTables[static_cast<std::size_t>(first)];
    const ComponentTable& second_table = PrimaryTables[static_cast<std::size_t>(second)];
    const std::uint8_t first_base = sl::kRampBase[static_cast<std::size_t>(first)];
    const std::uint8_t second_base = sl::kRampBase[static_cast<std::size_t>(second)];
    for (std::size_t level = 0; level < 256; ++level) {
      const auto shown_first = static_cast<std::uint8_t>(first_table[level] + first_base);
      const auto shown_second = static_cast<std::uint8_t>(second_table[level] + second_base);
      pair_tables[pair][level] = std::uint32_t{shown_first} | (std::uint32_t{shown_second} << 16);
    }
  }
  sl::GatheredRow gathered;
#if defined(PRISM_PRESENT_BYTE_SHUFFLES)
  if (UseByteShuffles512()) {
    std::array<PairBytes, 3> pair_bytes;
    for (std::size_t pair = 0; pair < pair_bytes.size(); ++pair) {
      for (std::size_t level = 0; level < 256; ++level) {
        pair_bytes[pair].first[level] = static_cast<std::uint8_t>(pair_tables[pair][level]);
        pair_bytes[pair].second[level] = static_cast<std::uint8_t>(pair_tables[pair][level] >> 16);
      }
    }
    sl::PresentLinePairs(destination_segment, destination_offset, count,
                         [&](int pair, std::uint16_t row_offset, std::uint8_t* first_out, std::uint8_t* second_out) {
                           const std::uint8_t* in = sl::LineSource(
                               *source.segment, static_cast<std::uint16_t>(source.offset + row_offset), gathered);
                           MakePairByteShuffles(in, pair_bytes[static_cast<std::size_t>(pair)], first_out,
                                                second_out);
                         });
    return;
  }
#endif
  sl::PresentLinePairs(destination_segment, destination_offset, count,
                       [&](int pair, std::uint16_t row_offset, std::uint8_t* first_out, std::uint8_t* second_out) {
                         const std::uint8_t* in = sl::LineSource(
                             *source.segment, static_cast<std::uint16_t>(source.offset + row_offset), gathered);
                         const std::array<std::uint32_t, 256>& table = pair_tables[static_cast<std::size_t>(pair)];
                         for (int step = 0; step < sl::kStepsPerLine; ++step) {
                           const auto level = sl::StepLevels(in);
                           // Bytes: first line 0 and 1, second line 0 and 1.
                           const std::uint32_t low = table[level[0]] | (table[level[1]] << 8);
                           const std::uint32_t high = table[level[2]] | (table[level[3]] << 8);
                           sl::Store4(first_out, (low & 0xFFFFu) | (high << 16));
                           sl::Store4(second_out, (low >> 16) | (high & 0xFFFF0000u));
                           in += sl::kStepSourceBytes;
                           first_out += 4;
                           second_out += 4;
                         }
                       });
}

std::uint8_t MorphLevel(std::uint8_t a, std::uint8_t b, std::uint8_t step) {
  // Both moves are worked out and one is chosen, so that the per-pixel choice
  // costs no branch. Moving down compares as signed bytes: a step past zero
  // goes negative and stops at b, instead of wrapping to about 250 and being
  // kept. Moving up compares unsigned.
  const auto down = static_cast<std::uint8_t>(a - step);
  const std::uint8_t down_level = static_cast<std::int8_t>(down) < static_cast<std::int8_t>(b) ? b : down;
  const auto up = static_cast<std::uint8_t>(a + step);
  const std::uint8_t up_level = up > b ? b : up;
  return a > b ? down_level : up_level;
}

namespace {

// The components of the two lines of each pair of a group: (0, 1), (2, 0)
// and (1, 2) of one row.
constexpr std::array<std::array<int, 2>, 3> kMorphPairComponents = {{{0, 1}, {2, 0}, {1, 2}}};

// PresentLinePairs over both sources of the morph: make_pair(pair, in_a,
// in_b, first_out, second_out) gets each line's source bytes of A and of B,
// which advance and move back together.
template <class MakePair>
void PresentMorphLinePairs(ConstFarAddress source_a, ConstFarAddress source_b, std::uint16_t destination_segment,
                           std::uint16_t destination_offset, std::uint16_t count, MakePair&& make_pair) {
  sl::GatheredRow gathered_a;
  sl::GatheredRow gathered_b;
  sl::PresentLinePairs(
      destination_segment, destination_offset, count,
      [&](int pair, std::uint16_t row_offset, std::uint8_t* first_out, std::uint8_t* second_out) {
        const std::uint8_t* in_a =
            sl::LineSource(*source_a.segment, static_cast<std::uint16_t>(source_a.offset + row_offset), gathered_a);
        const std::uint8_t* in_b =
            sl::LineSource(*source_b.segment, static_cast<std::uint16_t>(source_b.offset + row_offset), gathered_b);
        make_pair(static_cast<std::size_t>(pair), in_a, in_b, first_out, second_out);
      });
}

// Every level of the morph for levels 0 to 63 and one step: a single lookup
// per pixel in place of the two moves and the choice.
using MorphTable = std::array<std::uint8_t, kRampLevels * kRampLevels>;

bool LevelsWithinRamps(const ComponentTables& tables) {
  for (const ComponentTable& table : tables) {
    for (const std::uint8_t level : table) {
      if (level >= kRampLevels) return false;
    }
  }
  return true;
}

template <class Morph>
void PresentMorphLines(ConstFarAddress source_a, ConstFarAddress source_b, std::uint16_t destination_segment,
                       std::uint16_t destination_offset, std::uint16_t count, Morph morph) {
  sl::GatheredRow gathered_a;
  sl::GatheredRow gathered_b;
  sl::PresentPlanes(
      destination_segment, destination_offset, count, [&](int component, std::uint16_t row_offset, std::uint8_t* out) {
        // Both sources advance and move back together.
        const std::uint8_t* in_a =
            sl::LineSource(*source_a.segment, static_cast<std::uint16_t>(source_a.offset + row_offset), gathered_a);
        const std::uint8_t* in_b =
            sl::LineSource(*source_b.segment, static_cast<std::uint16_t>(source_b.offset + row_offset), gathered_b);
        const ComponentTable& from = PrimaryTables[static_cast<std::size_t>(component)];
        const ComponentTable& to = SecondaryTables[static_cast<std::size_t>(component)];
        const std::uint8_t base = sl::kRampBase[static_cast<std::size_t>(component)];
        auto shown = [&](int i) { return static_cast<std::uint8_t>(morph(from[in_a[i]], to[in_b[i]]) + base); };
        for (int s = 0; s < sl::kStepsPerLine; ++s) {
          sl::Store4(out, sl::Pack4(shown(0), shown(4), shown(8), shown(12)));
          in_a += sl::kStepSourceBytes;
          in_b += sl::kStepSourceBytes;
          out += 4;
        }
      });
}

// The morph with every level inside the ramps, two lines a pass as in
// PresentSplit: for each pair of components, the tables of both give the two
// levels of a pixel in one entry, placed so that one OR of source A's entry
// and source B's makes the morph table's index for each line, the first in
// bits 0-11 and the second in bits 16-27.
void PresentMorphPairs(ConstFarAddress source_a, ConstFarAddress source_b, std::uint16_t destination_segment,
                       std::uint16_t destination_offset, std::uint16_t count, const MorphTable& morph) {
  std::array<std::array<std::uint32_t, 256>, 3> from_pairs;
  std::array<std::array<std::uint32_t, 256>, 3> to_pairs;
  for (std::size_t pair = 0; pair < kMorphPairComponents.size(); ++pair) {
    const auto first = static_cast<std::size_t>(kMorphPairComponents[pair][0]);
    const auto second = static_cast<std::size_t>(kMorphPairComponents[pair][1]);
    for (std::size_t level = 0; level < 256; ++level) {
      from_pairs[pair][level] = (std::uint32_t{PrimaryTables[first][level]} << 6) |
                                (std::uint32_t{PrimaryTables[second][level]} << 22);
      to_pairs[pair][level] = std::uint32_t{SecondaryTables[first][level]} |
                              (std::uint32_t{SecondaryTables[second][level]} << 16);
    }
  }
  PresentMorphLinePairs(
      source_a, source_b, destination_segment, destination_offset, count,
      [&](std::size_t p, const std::uint8_t* in_a, const std::uint8_t* in_b, std::uint8_t* first_out,
          std::uint8_t* second_out) {
        const std::array<std::uint32_t, 256>& from = from_pairs[p];
        const std::array<std::uint32_t, 256>& to = to_pairs[p];
        const std::uint8_t first_base = sl::kRampBase[static_cast<std::size_t>(kMorphPairComponents[p][0])];
        const std::uint8_t second_base = sl::kRampBase[static_cast<std::size_t>(kMorphPairComponents[p][1])];
        for (int step = 0; step < sl::kStepsPerLine; ++step) {
          const auto level_a = sl::StepLevels(in_a);
          const auto level_b = sl::StepLevels(in_b);
          std::array<std::uint8_t, 4> first, second;
          for (std::size_t k = 0; k < 4; ++k) {
            const std::uint32_t index = from[level_a[k]] | to[level_b[k]];
            first[k] = static_cast<std::uint8_t>(morph[index & 0xFFF] + first_base);
            second[k] = static_cast<std::uint8_t>(morph[index >> 16] + second_base);
          }
          sl::Store4(first_out, sl::Pack4(first[0], first[1], first[2], first[3]));
          sl::Store4(second_out, sl::Pack4(second[0], second[1], second[2], second[3]));
          in_a += sl::kStepSourceBytes;
          in_b += sl::kStepSourceBytes;
          first_out += 4;
          second_out += 4;
        }
      });
}

#if defined(PRISM_PRESENT_BYTE_SHUFFLES)
void PresentMorphByteShuffles(ConstFarAddress source_a, ConstFarAddress source_b, std::uint16_t destination_segment,
                              std::uint16_t destination_offset, std::uint16_t count, std::uint8_t step) {
  std::array<MorphPairBytes, 3> pair_bytes;
  for (std::size_t pair = 0; pair < kMorphPairComponents.size(); ++pair) {
    const auto first = static_cast<std::size_t>(kMorphPairComponents[pair][0]);
    const auto second = static_cast<std::size_t>(kMorphPairComponents[pair][1]);
    pair_bytes[pair].from_first = PrimaryTables[first];
    pair_bytes[pair].to_first = SecondaryTables[first];
    pair_bytes[pair].from_second = PrimaryTables[second];
    pair_bytes[pair].to_second = SecondaryTables[second];
    pair_bytes[pair].first_base = sl::kRampBase[first];
    pair_bytes[pair].second_base = sl::kRampBase[second];
  }
  PresentMorphLinePairs(source_a, source_b, destination_segment, destination_offset, count,
                        [&](std::size_t pair, const std::uint8_t* in_a, const std::uint8_t* in_b,
                            std::uint8_t* first_out, std::uint8_t* second_out) {
                          MakeMorphPairByteShuffles(in_a, in_b, pair_bytes[pair], step, first_out, second_out);
                        });
}
#endif

}  // namespace

void PresentSplitMorph(ConstFarAddress source_a, ConstFarAddress source_b, std::uint16_t destination_segment,
                       std::uint16_t destination_offset, std::uint16_t count, std::uint8_t step) {
#if defined(PRISM_PRESENT_BYTE_SHUFFLES)
  if (UseByteShuffles512()) {
    PresentMorphByteShuffles(source_a, source_b, destination_segment, destination_offset, count, step);
    return;
  }
#endif
  // Palettes hold 6-bit levels, so the tables normally do too; a table with a
  // larger byte (a palette written outside its range) takes the rule pixel by
  // pixel instead.
  if (!LevelsWithinRamps(PrimaryTables) || !LevelsWithinRamps(SecondaryTables)) {
    PresentMorphLines(source_a, source_b, destination_segment, destination_offset, count,
                      [step](std::uint8_t a, std::uint8_t b) { return MorphLevel(a, b, step); });
    return;
  }
  MorphTable table;
  for (std::size_t a = 0; a < kRampLevels; ++a) {
    for (std::size_t b = 0; b < kRampLevels; ++b) {
      table[a * kRampLevels + b] = MorphLevel(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), step);
    }
  }
  PresentMorphPairs(source_a, source_b, destination_segment, destination_offset, count, table);
}

}  // namespace prism::display
