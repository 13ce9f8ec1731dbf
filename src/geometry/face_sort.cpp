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

void Sort(int first, int last) {
  const std::int16_t pivot = KeyOf(PackedFaces[(first + last) / 2]);
  const std::int32_t below_pivot = Pack(pivot, 0);
  const std::int32_t above_pivot = Pack(pivot, 0xFFFF);
  // Signed, because j may step below first before the loop ends.
  int i = first;
  int j = last;
  do {
    while (PackedFaces[i] < below_pivot) ++i;
    while (above_pivot < PackedFaces[j]) --j;
    if (i <= j) {
      std::swap(PackedFaces[i], PackedFaces[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (first < j) Sort(first, j);
  if (i < last) Sort(i, last);
}

}  // namespace

void SortFaces(std::uint16_t first, std::uint16_t last) {
  // Positions outside the working arrays are never sorted; an empty range has
  // nothing to sort (the stated procedure would read a key before it).
  if (first < 1 || last > kMaxObjectFaces || first > last) return;
  for (int f = first; f <= last; ++f) PackedFaces[f] = Pack(FaceKey[f], FaceOrder[f]);
  Sort(first, last);
  for (int f = first; f <= last; ++f) {
    FaceKey[f] = KeyOf(PackedFaces[f]);
    FaceOrder[f] = static_cast<std::uint16_t>(PackedFaces[f]);
  }
}

}  // namespace prism::geometry
