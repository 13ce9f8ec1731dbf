#include "geometry/face_sort.h"

#include <utility>

#include "geometry/object_workspace.h"

namespace prism::geometry {

void SortFaces(std::uint16_t first, std::uint16_t last) {
  // Positions outside the working arrays are never sorted; an empty range has
  // nothing to sort (the stated procedure would read a key before it).
  if (first < 1 || last > kMaxObjectFaces || first > last) return;
  const std::int16_t pivot = FaceKey[(first + last) / 2];
  // Signed, because j may step below first before the loop ends.
  int i = first;
  int j = last;
  do {
    while (FaceKey[i] < pivot) ++i;
    while (pivot < FaceKey[j]) --j;
    if (i <= j) {
      std::swap(FaceKey[i], FaceKey[j]);
      std::swap(FaceOrder[i], FaceOrder[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (first < j) SortFaces(first, static_cast<std::uint16_t>(j));
  if (i < last) SortFaces(static_cast<std::uint16_t>(i), last);
}

}  // namespace prism::geometry
