#pragma once
// A freshly booted machine for each test, in virtual time, with DOS's
// standard output captured and its current directory a private temporary
// folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/machine.h"

namespace prism::testing {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Boots again with changed settings (the console and directory stay).
  platform::Machine& Reboot(platform::MachineSettings settings);
  platform::MachineSettings DefaultSettings() const;
  std::string Console() const { return platform::TheMachine().ConsoleTranscript(); }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
};

}  // namespace prism::testing
