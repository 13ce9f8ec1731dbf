/*
 * Runs the table generators as a whole and checks what they leave behind: the squares on the
 * console, TableStatus, the final RandSeed and the bytes of each table in kTableDirectory. A run
 * leaves its tables in shared storage that ReadTable reads, so the comparison of number types
 * copies out the first run's tables before it starts the second.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "precalc/generator_rules.h"
#include "precalc/random.h"
#include "precalc/table_directory.h"
#include "precalc/table_generators.h"
#include "precalc_fixture.h"

namespace prism::precalc {
namespace {

class TableGeneratorsTest : public testing::PrecalcTest {
 protected:
  std::map<std::string_view, std::vector<std::uint8_t>> ReadAllTables() const {
    std::map<std::string_view, std::vector<std::uint8_t>> tables;
    for (const TableEntry& table : kTableDirectory) tables[table.name] = ReadTable(table);
    return tables;
  }
};

TEST_F(TableGeneratorsTest, EightSquaresAfterCalculating) {
  RunTableGenerators();
  EXPECT_EQ(Console(), "\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0");
  EXPECT_EQ(TableStatus, 1);
  // The plasma is the only generator that draws.
  EXPECT_EQ(RandSeed, 0x42270FEBu);
}

// The 3-4-5 points of NearTunnelDepthTable, where 1500 / distance is an exact
// half: the cosine series of Real6 falls 7e-12 short there (see the tie test
// of the polar tables).
bool IsNearTunnelTie(std::uint32_t offset) {
  // The offset becomes coordinates around the centre, and their absolute values let one pair stand
  // for four mirrored points. (96, 72) lies 120 from the centre and gives 12.5; (32, 24) lies 40
  // away and gives 37.5.
  const int x = static_cast<int>(offset % 320) + kScreenLeft;
  const int y = static_cast<int>(offset / 320) + kScreenTop;
  const int ax = x < 0 ? -x : x;
  const int ay = y < 0 ? -y : y;
  return (ax == 96 && ay == 72) || (ax == 72 && ay == 96) || (ax == 32 && ay == 24) || (ax == 24 && ay == 32);
}

TEST_F(TableGeneratorsTest, DoubleAndReal6AgreeOnEveryByteButTheExactTies) {
  RunTableGenerators(NumberType::kDouble);
  const auto in_double = ReadAllTables();
  // The first run moved the seed on; without this reset the second would draw a different plasma.
  RandSeed = 0;
  RunTableGenerators(NumberType::kReal6);
  const auto in_real6 = ReadAllTables();
  EXPECT_EQ(RandSeed, 0x42270FEBu);

  int ties = 0;
  for (const TableEntry& table : kTableDirectory) {
    const std::vector<std::uint8_t>& a = in_double.at(table.name);
    const std::vector<std::uint8_t>& b = in_real6.at(table.name);
    ASSERT_EQ(a.size(), table.length);
    ASSERT_EQ(b.size(), table.length);
    for (std::uint32_t i = 0; i < table.length; ++i) {
      if (table.name == kNearTunnelDepthTable.name && IsNearTunnelTie(i)) {
        EXPECT_EQ(b[i] + 1, a[i]) << table.name << " byte " << i;
        ++ties;
        continue;
      }
      ASSERT_EQ(a[i], b[i]) << table.name << " byte " << i;
    }
  }
  // Four pairs with four mirrored points each. The count proves that the exception above was
  // really reached.
  EXPECT_EQ(ties, 16);
}

}  // namespace
}  // namespace prism::precalc
