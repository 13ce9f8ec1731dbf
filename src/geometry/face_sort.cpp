#include "geometry/face_sort.h"

#include <array>
#include <cstdint>
#include <utility>

#include "geometry/object_workspace.h"

namespace prism::geometry {

namespace {

// The sort works on one word per position, the key in the high half and the
// face number in the low half, so that a swap moves both with one exchange
// instead of two in separate arrays. A key is below the pivot key exactly
// when its word is below the pivot key's word with a low half of 0, and
// above it exactly when its word is above the one with a low half of FFFFh;
// so the comparisons are those of the keys alone.
std::array<std::int32_t, kMaxObjectFaces + 1> PackedFaces;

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

template <int kLength>
void SortShort(std::int32_t* words, const ShortOrders& orders) {
  const std::uint8_t from = orders.from[kLength][static_cast<std::size_t>(PairCode<kLength>(words))];
  std::array<std::int32_t, kLength> in;
  for (int p = 0; p < kLength; ++p) in[static_cast<std::size_t>(p)] = words[p];
  for (int p = 0; p < kLength; ++p) words[p] = in[(from >> (2 * p)) & 3];
}

void Quicksort(std::int32_t* words, int first, int last) {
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
  if (first < j) Quicksort(words, first, j);
  if (i < last) Quicksort(words, i, last);
}

// The same quicksort, with its short ranges put in order by look-up.
void Sort(std::int32_t* words, int first, int last, const ShortOrders& orders) {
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
    default:
      break;
  }
  const std::int16_t pivot = KeyOf(words[(first + last) / 2]);
  const std::int32_t below_pivot = Pack(pivot, 0);
  const std::int32_t above_pivot = Pack(pivot, 0xFFFF);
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
  if (first < j) Sort(words, first, j, orders);
  if (i < last) Sort(words, i, last, orders);
}

}  // namespace

void SortFaces(std::uint16_t first, std::uint16_t last) {
  // Positions outside the working arrays are never sorted; an empty range has
  // nothing to sort (the stated procedure would read a key before it).
  if (first < 1 || last > kMaxObjectFaces || first > last) return;
  static const ShortOrders orders;
  for (int f = first; f <= last; ++f) PackedFaces[static_cast<std::size_t>(f)] = Pack(FaceKey[f], FaceOrder[f]);
  Sort(PackedFaces.data(), first, last, orders);
  for (int f = first; f <= last; ++f) {
    FaceKey[f] = KeyOf(PackedFaces[static_cast<std::size_t>(f)]);
    FaceOrder[f] = static_cast<std::uint16_t>(PackedFaces[static_cast<std::size_t>(f)]);
  }
}

}  // namespace prism::geometry
