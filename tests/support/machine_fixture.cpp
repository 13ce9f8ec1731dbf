/*
 * Gives each test its own machine and folder: SetUp makes the folder before booting, since the
 * settings point DOS at it, and TearDown shuts the machine down before deleting it.
 */
#include "support/machine_fixture.h"

#include <unistd.h>

namespace prism::testing {

namespace fs = std::filesystem;

void MachineTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "prism-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards the pattern holds the real path.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  directory_ = pattern;
  platform::BootMachine(DefaultSettings());
}

void MachineTest::TearDown() {
  platform::ShutDownMachine();
  std::error_code error;
  fs::remove_all(directory_, error);
}

platform::MachineSettings MachineTest::DefaultSettings() const {
  platform::MachineSettings settings;
  settings.dos_directory = directory_;
  settings.console = [](std::string_view) {};
  return settings;
}

platform::Machine& MachineTest::Reboot(platform::MachineSettings settings) {
  settings.dos_directory = directory_;
  if (!settings.console) settings.console = [](std::string_view) {};
  return platform::BootMachine(std::move(settings));
}

}  // namespace prism::testing
