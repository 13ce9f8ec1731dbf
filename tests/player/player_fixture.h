#pragma once
// A fresh machine per test and a player with its settings back at their
// program-start values, plus helpers to put module files into DOS's
// current directory.

#include <cstdint>
#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace prism::player::testing {

class PlayerTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into DOS's current directory.
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
};

}  // namespace prism::player::testing
