#pragma once
// A booted machine with the table store allocated, the random generator at
// its start and no error report installed: what the precalculation finds
// when it runs.

#include <cstdint>
#include <vector>

#include "precalc/table_directory.h"
#include "support/machine_fixture.h"

namespace prism::precalc::testing {

class PrecalcTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The bytes that the table store holds for a table of the directory.
  std::vector<std::uint8_t> ReadTable(const TableEntry& table) const;
};

}  // namespace prism::precalc::testing
