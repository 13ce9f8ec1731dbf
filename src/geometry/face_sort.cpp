#include "geometry/face_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/object_workspace.h"

namespace prism::geometry {

namespace {

// The sort works on one word per position, the key in the high half and the
// face number in the low half, so that a swap moves both with one exchange
// instead of two in separate arrays. A key is below the pivot key exactly
// when its word is below the pivot key's word with a low half of 0, and
// above it exactly when its word is above the one with a low half of FFFFh;
// so the comparisons are those of the keys alone.
//
// The partition compares the words up to 64 at a time in groups of
// sixteen, and a group may reach past the last face: the words there are
// read (and masked off), never used.
constexpr int kBlock = 64;
constexpr int kGroup = 16;
std::array<std::int32_t, kMaxObjectFaces + 1 + kGroup> PackedWords;

std::int32_t Pack(std::int16_t key, std::uint16_t face) {
  return static_cast<std::int32_t>((std::uint32_t{static_cast<std::uint16_t>(key)} << 16) | face);
}

std::int16_t KeyOf(std::int32_t packed) { return static_cast<std::int16_t>(packed >> 16); }

// The program's quicksort over words[first] to words[last].
void Quicksort(std::int32_t* words, int first, int last);

// Ranges of two to four faces, which are most of the quicksort's calls, each
// with branches that the processor cannot guess. What the quicksort makes of
// such a range depends only on how its keys compare with each other, pair by
// pair: so each outcome is worked out once, by the quicksort itself, and a
// short range is then put in order by one look-up without a branch.
constexpr int kShortestLooked = 2;
constexpr int kLongestLooked = 4;
// Three outcomes (below, equal, above) for each of the six pairs of four.
constexpr int kPairOutcomes = 729;

// The outcome of comparing the keys of every pair of the range, in the order
// (0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3), as a number in base 3.
template <int kLength>
int PairCode(const std::int32_t* words) {
  int code = 0;
  int weight = 1;
  for (int a = 0; a < kLength; ++a) {
    for (int b = a + 1; b < kLength; ++b) {
      const std::int16_t ka = KeyOf(words[a]);
      const std::int16_t kb = KeyOf(words[b]);
      code += weight * ((ka > kb) - (ka < kb) + 1);
      weight *= 3;
    }
  }
  return code;
}

// For each length and pair code, where each position's word comes from: two
// bits per position.
struct ShortOrders {
  std::array<std::array<std::uint8_t, kPairOutcomes>, kLongestLooked + 1> from;

  ShortOrders() {
    for (int length = kShortestLooked; length <= kLongestLooked; ++length) {
      // Every choice of keys 0 to length - 1 gives every possible outcome.
      int choices = 1;
      for (int p = 0; p < length; ++p) choices *= length;
      for (int choice = 0; choice < choices; ++choice) {
        std::array<std::int32_t, kLongestLooked + 1> words{};
        for (int p = 0, rest = choice; p < length; ++p, rest /= length) {
          words[static_cast<std::size_t>(p + 1)] = Pack(static_cast<std::int16_t>(rest % length),
                                                        static_cast<std::uint16_t>(p));
        }
        const int code = length == 2   ? PairCode<2>(words.data() + 1)
                         : length == 3 ? PairCode<3>(words.data() + 1)
                                       : PairCode<4>(words.data() + 1);
        Quicksort(words.data(), 1, length);
        std::uint8_t packed = 0;
        for (int p = 0; p < length; ++p) {
          packed = static_cast<std::uint8_t>(packed | ((words[static_cast<std::size_t>(p + 1)] & 3) << (2 * p)));
        }
        from[static_cast<std::size_t>(length)][static_cast<std::size_t>(code)] = packed;
      }
    }
  }
};

// Ranges of five, the next most common, the same way; their pair codes
// would need 59,049 entries, but an order of five keys with ties is as well
// told by how many keys lie below each one: 5^5 codes.
constexpr int kRankLength = 5;
constexpr int kRankCodes = 3'125;

int RankCode(const std::int32_t* words) {
  int code = 0;
  int weight = 1;
  for (int a = 0; a < kRankLength; ++a) {
    int below = 0;
    for (int b = 0; b < kRankLength; ++b) below += KeyOf(words[b]) < KeyOf(words[a]);
    code += weight * below;
    weight *= kRankLength;
  }
  return code;
}

// For each rank code, where each position's word comes from: three bits
// per position.
struct RankOrders {
  std::array<std::uint16_t, kRankCodes> from;

  RankOrders() {
    // Every choice of keys 0 to 4 gives every possible order.
    for (int choice = 0; choice < kRankCodes; ++choice) {
      std::array<std::int32_t, kRankLength + 1> words{};
      for (int p = 0, rest = choice; p < kRankLength; ++p, rest /= kRankLength) {
        words[static_cast<std::size_t>(p + 1)] =
            Pack(static_cast<std::int16_t>(rest % kRankLength), static_cast<std::uint16_t>(p));
      }
      const int code = RankCode(words.data() + 1);
      Quicksort(words.data(), 1, kRankLength);
      std::uint16_t packed = 0;
      for (int p = 0; p < kRankLength; ++p) {
        packed = static_cast<std::uint16_t>(packed | ((words[static_cast<std::size_t>(p + 1)] & 7) << (3 * p)));
      }
      from[static_cast<std::size_t>(code)] = packed;
    }
  }
};

void SortFive(std::int32_t* words, const RankOrders& orders) {
  const std::uint16_t from = orders.from[static_cast<std::size_t>(RankCode(words))];
  std::array<std::int32_t, kRankLength> in;
  for (int p = 0; p < kRankLength; ++p) in[static_cast<std::size_t>(p)] = words[p];
  for (int p = 0; p < kRankLength; ++p) words[p] = in[(from >> (3 * p)) & 7];
}

template <int kLength>
void SortShort(std::int32_t* words, const ShortOrders& orders) {
  const std::uint8_t from = orders.from[kLength][static_cast<std::size_t>(PairCode<kLength>(words))];
  std::array<std::int32_t, kLength> in;
  for (int p = 0; p < kLength; ++p) in[static_cast<std::size_t>(p)] = words[p];
  for (int p = 0; p < kLength; ++p) words[p] = in[(from >> (2 * p)) & 3];
}

// The partition as the program writes it, one word at a time.
void PlainPartition(std::int32_t* words, int first, int last, int& i_out, int& j_out) {
  const std::int16_t pivot = KeyOf(words[(first + last) / 2]);
  const std::int32_t below_pivot = Pack(pivot, 0);
  const std::int32_t above_pivot = Pack(pivot, 0xFFFF);
  // Signed, because j may step below first before the loop ends.
  int i = first;
  int j = last;
  do {
    while (words[i] < below_pivot) ++i;
    while (above_pivot < words[j]) --j;
    if (i <= j) {
      std::swap(words[i], words[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  i_out = i;
  j_out = j;
}

void Quicksort(std::int32_t* words, int first, int last) {
  int i;
  int j;
  PlainPartition(words, first, last, i, j);
  if (first < j) Quicksort(words, first, j);
  if (i < last) Quicksort(words, i, last);
}

// The stops of the partition's scans, found a block at a time without a
// branch per word: the plain scans stop after a step or two on random keys,
// each time on a branch that the processor guesses wrong about half the
// time. A block is 64 words compared with the pivot's bounds four at a time,
// its stops the set bits of a mask: bit b stands for the word at base + b.
// (With blocks of sixteen, whether the next stop needed a new block was
// itself a guess every few swaps.)
constexpr int kListedFrom = 8;

struct StopList {
  std::uint64_t bits = 0;
  int base = 0;
};

// Bit b set where words[base + b] is below the bound (or, with kAbove,
// above it), for the first `count` (1 to 64) words from base, sixteen at a
// time: the bits past count are of words read but not asked about.
template <bool kAbove>
std::uint64_t CompareMask(const std::int32_t* words, int base, int count, std::int32_t bound) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi32(bound);
  for (int group = 0; group * kGroup < count; ++group) {
    for (int quarter = 0; quarter < kGroup / 4; ++quarter) {
      const int at = group * kGroup + 4 * quarter;
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + base + at));
      const __m128i hits = kAbove ? _mm_cmpgt_epi32(four, limit) : _mm_cmplt_epi32(four, limit);
      bits |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(hits))) << at;
    }
  }
#else
  for (int b = 0; b < count; ++b) {
    const std::int32_t word = words[base + b];
    bits |= std::uint64_t{kAbove ? word > bound : word < bound} << b;
  }
#endif
  return bits;
}

// Bits 0 to count - 1 (count 1 to 64).
std::uint64_t LowBits(int count) { return ~std::uint64_t{0} >> (kBlock - count); }

// The positions from `from` up to `last` (at most a block of them) whose
// words are not below the pivot; returns where the next block starts.
int ListUpStops(const std::int32_t* words, int from, int last, std::int32_t below_pivot, StopList& list) {
  const int count = std::min(last - from + 1, kBlock);
  list.base = from;
  list.bits = ~CompareMask<false>(words, from, count, below_pivot) & LowBits(count);
  return from + count;
}

// The positions from `from` down to `first` whose words are not above it.
// Their bits stand for ascending positions, so the scan takes the highest.
int ListDownStops(const std::int32_t* words, int from, int first, std::int32_t above_pivot, StopList& list) {
  const int count = std::min(from - first + 1, kBlock);
  // Compared from the lowest of them up, then placed at the top of the
  // block's bits, so that bit b stands for the word at base + b.
  const int lowest = from - count + 1;
  list.base = from - (kBlock - 1);
  list.bits = (~CompareMask<true>(words, lowest, count, above_pivot) & LowBits(count)) << (kBlock - count);
  return from - count;
}

int LowestStop(const StopList& list) { return list.base + std::countr_zero(list.bits); }
int HighestStop(const StopList& list) { return list.base + (kBlock - 1) - std::countl_zero(list.bits); }

// The program's partition of words[first] to words[last]: i runs up to a
// word not below the pivot, j down to one not above it, and while i <= j the
// two are swapped and both move on. Its k-th swap takes the k-th stop of
// each scan as the words stood before the partition, except that a scan
// also stops on the word that the other scan's last swap put there: i at
// the last j, j at the last i. The stops are listed from the words as they
// stand when their block is read; words moved by earlier swaps are read
// only beyond those last places, where the stop is the last place anyway.
// So the swaps, and the i and j that the partition ends with, are the plain
// loops' own.
void Partition(std::int32_t* words, int first, int last, int& i_out, int& j_out) {
  const std::int16_t pivot = KeyOf(words[(first + last) / 2]);
  const std::int32_t below_pivot = Pack(pivot, 0);
  const std::int32_t above_pivot = Pack(pivot, 0xFFFF);
  StopList up;
  StopList down;
  int up_from = first;
  int down_from = last;
  // The first scans stop at the pivot's word at the latest.
  int last_i = first;
  int last_j = last;
  for (;;) {
    while (up.bits == 0 && up_from <= last) up_from = ListUpStops(words, up_from, last, below_pivot, up);
    while (down.bits == 0 && down_from >= first) {
      down_from = ListDownStops(words, down_from, first, above_pivot, down);
    }
    // Past the last listed stop, the caps below decide.
    const int listed_i = up.bits != 0 ? LowestStop(up) : last + 1;
    const int listed_j = down.bits != 0 ? HighestStop(down) : first - 1;
    const int i = std::min(listed_i, last_j);
    const int j = std::max(listed_j, last_i);
    if (i > j) {
      i_out = i;
      j_out = j;
      return;
    }
    std::swap(words[i], words[j]);
    if (i + 1 > j - 1) {
      i_out = i + 1;
      j_out = j - 1;
      return;
    }
    // The lowest set bit, and the highest.
    up.bits &= up.bits - 1;
    if (down.bits != 0) down.bits &= ~(std::uint64_t{1} << ((kBlock - 1) - std::countl_zero(down.bits)));
    last_i = i;
    last_j = j;
  }
}

// The same quicksort, with its short ranges put in order by look-up.
void Sort(std::int32_t* words, int first, int last, const ShortOrders& orders, const RankOrders& rank_orders) {
  switch (last - first + 1) {
    case 2:
      SortShort<2>(words + first, orders);
      return;
    case 3:
      SortShort<3>(words + first, orders);
      return;
    case 4:
      SortShort<4>(words + first, orders);
      return;
    case kRankLength:
      SortFive(words + first, rank_orders);
      return;
    default:
      break;
  }
  // A range of a few faces takes the plain partition: listing its stops
  // costs more there than the guesses it saves.
  int i;
  int j;
  if (last - first < kListedFrom) {
    PlainPartition(words, first, last, i, j);
  } else {
    Partition(words, first, last, i, j);
  }
  if (first < j) Sort(words, first, j, orders, rank_orders);
  if (i < last) Sort(words, i, last, orders, rank_orders);
}

}  // namespace

void SortFaces(std::uint16_t first, std::uint16_t last) {
  // Positions outside the working arrays are never sorted; an empty range has
  // nothing to sort (the stated procedure would read a key before it).
  if (first < 1 || last > kMaxObjectFaces || first > last) return;
  static const ShortOrders orders;
  static const RankOrders rank_orders;
  std::int32_t* words = PackedWords.data();
  for (int f = first; f <= last; ++f) words[f] = Pack(FaceKey[f], FaceOrder[f]);
  Sort(words, first, last, orders, rank_orders);
  for (int f = first; f <= last; ++f) {
    FaceKey[f] = KeyOf(words[f]);
    FaceOrder[f] = static_cast<std::uint16_t>(words[f]);
  }
}

}  // namespace prism::geometry
