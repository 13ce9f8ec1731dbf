#pragma once
// The painter's order: faces far to near by their summed corner depths.

#include <cstdint>

namespace prism::geometry {

// Sorts FaceKey ascending between positions first and last (1-based,
// inclusive), moving FaceOrder along. It is the program's own quicksort, and
// must stay so: faces with equal keys come out in the order this procedure
// gives them, and another sort would paint them differently.
void SortFaces(std::uint16_t first, std::uint16_t last);

}  // namespace prism::geometry
