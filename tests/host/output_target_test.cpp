// The output policy: what is refused before any work, and that only a
// complete output ever takes the target's name.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/output_target.h"

namespace prism::host {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh temporary folder, so a listing of it shows exactly what the code under
// test left behind.
class OutputTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds
    // the real name.
    std::string pattern = (fs::temp_directory_path() / "prism-output-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path File(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the path is returned.
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(OutputTargetTest, RefusesWhatCannotOrMustNotBeWritten) {
  const fs::path existing = File("old.mkv", "mine");
  fs::create_directory(dir_ / "folder.mkv");
  // The link's target is never created. A plain existence check follows the link and reports
  // nothing there, so this case needs its own answer.
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling.mkv");
  const fs::path input = File("song.mod", "module");
  const std::vector<fs::path> inputs = {input};
  // The policy holds the permission to replace, then the input files. Cases that set the
  // permission and are still refused show that it covers ordinary existing files only. The last
  // target ends in a separator, so its file name is empty.
  const struct {
    const char* what;
    fs::path target;
    OutputPolicy policy;
    const char* reason;  // nullptr: allowed
  } cases[] = {
      {"a new file", dir_ / "new.mkv", {}, nullptr},
      {"an existing file", existing, {}, "--force"},
      {"an existing file with --force", existing, {true, {}}, nullptr},
      {"a directory", dir_ / "folder.mkv", {true, {}}, "is a directory"},
      {"a missing folder", dir_ / "missing" / "new.mkv", {}, "No such file"},
      {"a file as the folder", existing / "new.mkv", {}, "is not a folder"},
      {"a dangling link", dir_ / "dangling.mkv", {true, {}}, "link to nothing"},
      {"the input", input, {true, inputs}, "is the input"},
      {"no file name", dir_ / "", {}, "names no file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto refused = CheckOutputTarget(c.target, c.policy);
    if (c.reason == nullptr) {
      EXPECT_FALSE(refused) << *refused;
    } else {
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->find(c.reason), std::string::npos) << *refused;
    }
  }
  // The check only answers: even an allowed replacement leaves the old file as it was.
  EXPECT_EQ(Read(existing), "mine");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.mkv"));
}

TEST_F(OutputTargetTest, OnlyACommittedOutputTakesTheName) {
  const fs::path target = File("show.mkv", "earlier");
  {
    std::string error;
    auto pending = PendingOutput::Begin(target, true, error);
    ASSERT_TRUE(pending) << error;
    // The temporary file sits beside the target, so both are in the same folder and Names() would
    // reveal a leftover.
    EXPECT_EQ(pending->path().parent_path(), dir_);
    EXPECT_EQ(pending->path().extension(), ".mkv");
    std::ofstream(pending->path()) << "half";
    // Abandoned: the earlier file stays, the temporary one goes.
  }
  EXPECT_EQ(Read(target), "earlier");
  EXPECT_EQ(Names(), std::vector<std::string>{"show.mkv"});
  std::string error;
  auto pending = PendingOutput::Begin(target, true, error);
  ASSERT_TRUE(pending) << error;
  // The stream has closed by the end of this statement, so Commit sees the whole text.
  std::ofstream(pending->path()) << "complete";
  ASSERT_TRUE(pending->Commit(error)) << error;
  EXPECT_EQ(Read(target), "complete");
  EXPECT_EQ(Names(), std::vector<std::string>{"show.mkv"});
}

// Begin succeeds because the name is still free; the file appears only afterwards. Commit
// therefore has to check for itself and can't rely on what Begin found.
TEST_F(OutputTargetTest, WithoutReplaceAFileThatAppearedMeanwhileIsKept) {
  const fs::path target = dir_ / "show.mkv";
  std::string error;
  auto pending = PendingOutput::Begin(target, false, error);
  ASSERT_TRUE(pending) << error;
  std::ofstream(pending->path()) << "new";
  File("show.mkv", "appeared");
  EXPECT_FALSE(pending->Commit(error));
  EXPECT_NE(error.find("will not replace"), std::string::npos) << error;
  EXPECT_EQ(Read(target), "appeared");
  // The pending output is still alive here, so the failed Commit itself must have removed the
  // temporary file, not the destructor.
  EXPECT_EQ(Names(), std::vector<std::string>{"show.mkv"});
}

}  // namespace
}  // namespace prism::host
