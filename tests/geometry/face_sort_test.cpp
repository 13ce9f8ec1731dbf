#include "geometry/face_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// The procedure as written, on two arrays, one element at a time: the sort
// must leave exactly its permutation, ties included, whatever it does to get
// there.
void PlainQuicksort(std::vector<std::int16_t>& key, std::vector<std::uint16_t>& order, int first, int last) {
  const std::int16_t pivot = key[static_cast<std::size_t>((first + last) / 2)];
  int i = first;
  int j = last;
  do {
    while (key[static_cast<std::size_t>(i)] < pivot) ++i;
    while (pivot < key[static_cast<std::size_t>(j)]) --j;
    if (i <= j) {
      std::swap(key[static_cast<std::size_t>(i)], key[static_cast<std::size_t>(j)]);
      std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (first < j) PlainQuicksort(key, order, first, j);
  if (i < last) PlainQuicksort(key, order, i, last);
}

struct TieCase {
  const char* name;
  int spread;  // keys drawn from -spread to spread: the smaller, the more ties
};

TEST(SortFacesTest, LeavesThePlainProcedurePermutationOnEveryInput) {
  const TieCase cases[] = {{"all equal", 0}, {"two keys", 1}, {"many ties", 40}, {"few ties", 30000}};
  std::mt19937 random(11);
  for (const TieCase& c : cases) {
    std::uniform_int_distribution<int> key(-c.spread, c.spread);
    for (std::size_t n : {1u, 2u, 3u, 5u, 8u, 9u, 16u, 31u, 440u, 1076u, 1698u}) {
      for (int round = 0; round < 4; ++round) {
        // Entry 0 unused, as in the working arrays.
        std::vector<std::int16_t> keys(n + 1);
        std::vector<std::uint16_t> order(n + 1);
        for (std::size_t i = 1; i <= n; ++i) {
          keys[i] = static_cast<std::int16_t>(key(random));
          order[i] = static_cast<std::uint16_t>(i);
        }
        // Sorted and reversed runs give the pivots their worst and best
        // places.
        if (round == 1) std::sort(keys.begin() + 1, keys.end());
        if (round == 2) std::sort(keys.begin() + 1, keys.end(), std::greater<>());
        LoadKeys({keys.begin() + 1, keys.end()});
        SortFaces(1, static_cast<std::uint16_t>(n));
        PlainQuicksort(keys, order, 1, static_cast<int>(n));
        ASSERT_EQ(Order(n), std::vector<std::uint16_t>(order.begin() + 1, order.end()))
            << c.name << ", " << n << " faces, round " << round;
      }
    }
  }
}

// Short ranges, which the sort puts in order by looking their order up:
// every order of two to five keys, ties included, from every start.
TEST(SortFacesTest, LeavesThePlainProcedurePermutationOnEveryShortOrder) {
  for (int n = 2; n <= 5; ++n) {
    int choices = 1;
    for (int p = 0; p < n; ++p) choices *= n;
    for (const std::uint16_t first : {1, 7}) {
      for (int choice = 0; choice < choices; ++choice) {
        const int last = first + n - 1;
        std::vector<std::int16_t> keys(static_cast<std::size_t>(last) + 1, 0);
        std::vector<std::uint16_t> order(static_cast<std::size_t>(last) + 1, 0);
        for (int p = 1; p <= last; ++p) order[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(p);
        for (int p = first, rest = choice; p <= last; ++p, rest /= n) {
          keys[static_cast<std::size_t>(p)] = static_cast<std::int16_t>(100 * (rest % n) - 150);
        }
        LoadKeys({keys.begin() + 1, keys.end()});
        SortFaces(first, static_cast<std::uint16_t>(last));
        PlainQuicksort(keys, order, first, last);
        ASSERT_EQ(Order(static_cast<std::size_t>(last)), std::vector<std::uint16_t>(order.begin() + 1, order.end()))
            << n << " faces from " << first << ", keys " << choice;
      }
    }
  }
}

// The extreme keys, where the packed words' sign and the pivot bounds meet.
TEST(SortFacesTest, SortsTheExtremeKeys) {
  const std::vector<std::int16_t> keys = {32767, -32768, 0, -1, 32767, -32768, 1, 0, -32768, 32767};
  std::vector<std::int16_t> plain_keys(1);
  plain_keys.insert(plain_keys.end(), keys.begin(), keys.end());
  std::vector<std::uint16_t> plain_order(keys.size() + 1);
  for (std::size_t i = 0; i < plain_order.size(); ++i) plain_order[i] = static_cast<std::uint16_t>(i);
  LoadKeys(keys);
  SortFaces(1, static_cast<std::uint16_t>(keys.size()));
  PlainQuicksort(plain_keys, plain_order, 1, static_cast<int>(keys.size()));
  EXPECT_EQ(Order(keys.size()), std::vector<std::uint16_t>(plain_order.begin() + 1, plain_order.end()));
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
