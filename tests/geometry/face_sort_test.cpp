#include "geometry/face_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geometry/object_workspace.h"

namespace prism::geometry {
namespace {

void LoadKeys(const std::vector<std::int16_t>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    FaceKey[i + 1] = keys[i];
    FaceOrder[i + 1] = static_cast<std::uint16_t>(i + 1);
  }
}

std::vector<std::uint16_t> Order(std::size_t n) { return {FaceOrder.begin() + 1, FaceOrder.begin() + 1 + n}; }

struct SortCase {
  std::vector<std::int16_t> keys;
  std::vector<std::uint16_t> order;  // traced by hand through the procedure
};

// Equal keys come out in the order of this quicksort, not in a stable order
// nor in std::sort's: the pictures depend on it.
TEST(SortFacesTest, OrdersEqualKeysAsThisQuicksortDoes) {
  const SortCase cases[] = {
      {{2, 1, 2, 1, 2}, {4, 2, 5, 1, 3}},
      {{7, 7}, {2, 1}},
      {{5}, {1}},
      {{3, 3, 3}, {3, 2, 1}},
      {{9, 8, 7, 6}, {4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    LoadKeys(c.keys);
    SortFaces(1, static_cast<std::uint16_t>(c.keys.size()));
    EXPECT_EQ(Order(c.keys.size()), c.order);
  }
}

TEST(SortFacesTest, SortsAscendingAndKeepsEveryFaceOnce) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> key(-3000, 3000);
  for (std::size_t n : {2u, 17u, 440u, 1698u}) {
    std::vector<std::int16_t> keys(n);
    for (auto& k : keys) k = static_cast<std::int16_t>(key(random) / 16);  // many equal keys
    LoadKeys(keys);
    SortFaces(1, static_cast<std::uint16_t>(n));
    for (std::size_t i = 1; i < n; ++i) ASSERT_LE(FaceKey[i], FaceKey[i + 1]);
    auto order = Order(n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(FaceKey[i + 1], keys[order[i] - 1]);
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(order[i], i + 1);
  }
}

TEST(SortFacesTest, LeavesAnEmptyOrOutOfRangeRequestAlone) {
  LoadKeys({4, 3, 2, 1});
  SortFaces(1, 0);
  SortFaces(0, 4);
  SortFaces(1, kMaxObjectFaces + 1);
  EXPECT_EQ(Order(4), (std::vector<std::uint16_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace prism::geometry
