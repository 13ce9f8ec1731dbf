/*
 * Runs the whole program in-process through RunPrism and judges it from outside: by exit code, by
 * captured standard output and error, and by the files it leaves. Each test gets a fresh temporary
 * folder from the fixture, which is removed afterwards. Captures must be opened before the run and
 * collected after it, or the text would be lost to the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/prism/prism_app.h"

namespace prism::apps {
namespace {

namespace fs = std::filesystem;

class PrismAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prism-app-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable string; afterwards pattern
    // holds the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // With an error code given, remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  fs::path folder_;
};

TEST_F(PrismAppTest, ExtendedMemoryIsAnOptionOfTheMachine) {
  ::testing::internal::CaptureStdout();
  // One KB short of the 1,024 that DemoMain asks for. The refusal still ends with code 0, as
  // XmsError passes 0 to EndProgram.
  const int refused = RunPrism({"--xms-kb", "1023", "--frames", (folder_ / "a").string()});
  const std::string refused_output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(refused_output, "\nXMS error\n");

  ::testing::internal::CaptureStdout();
  const int accepted = RunPrism({"--xms-kb", "1024", "--frames", (folder_ / "b").string()});
  const std::string accepted_output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(accepted, 0);
  // rfind from position 0 can match only at the very start, so this tests a prefix; the next check
  // compares the last five characters.
  EXPECT_EQ(accepted_output.rfind("\nCalculating:", 0), 0u) << accepted_output;
  EXPECT_EQ(accepted_output.substr(accepted_output.size() - 5), "ZAP!\n") << accepted_output;
}

TEST_F(PrismAppTest, DumpTablesWritesEveryTableWithAView) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunPrism({"--dump-tables", (folder_ / "tables").string()}), 0);
  ::testing::internal::GetCapturedStdout();
  int tables = 0;
  for (const auto& entry : fs::directory_iterator(folder_ / "tables")) {
    // Only the .bin files are counted; each must have a .png of the same name beside it.
    if (entry.path().extension() != ".bin") continue;
    ++tables;
    EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".png"))) << entry.path();
  }
  EXPECT_EQ(tables, 9);
  // One byte for each pixel of a 320 x 200 screen: 64,000.
  EXPECT_EQ(fs::file_size(folder_ / "tables" / "AngleTable.bin"), 64000u);
  EXPECT_EQ(fs::file_size(folder_ / "tables" / "PlasmaTexture.bin"), 65534u);
}

// An ULTRASND that names no card: one line says so, and that the show
// plays silent; a valid one says nothing.
TEST_F(PrismAppTest, AnUltrasndWithoutACardIsOneLineOfWarning) {
  for (const char* value : {"0", "220,1,1,11,7"}) {
    SCOPED_TRACE(value);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunPrism({"--ultrasnd", value, "--dump-tables", (folder_ / "tables").string()}), 0);
    ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The whole error output is compared, so a second line of warning would fail as well.
    if (std::string(value) == "0") {
      EXPECT_EQ(errors, "prism: ULTRASND=0 names no valid sound card; the show plays silent\n");
    } else {
      EXPECT_EQ(errors, "");
    }
  }
}

TEST_F(PrismAppTest, HelpAndBadOptions) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunPrism({"--help"}), 0);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("--xms-kb"), std::string::npos);
  ::testing::internal::CaptureStderr();
  // A refused command line ends with 2, which sets it apart from the 0 of a normal end.
  EXPECT_EQ(RunPrism({"--nonsense"}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("unknown option"), std::string::npos);
}

}  // namespace
}  // namespace prism::apps
