// Every stop signal, once or twice, at each moment of a headless run of the
// prism program: nothing of the run is left in the temporary folder or
// beside the recording. Once, the run ends through the program's exit and
// the recording is complete; twice, it is abandoned and leaves nothing.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace prism::apps {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

struct SignalCase {
  const char* name;
  int signal_number;
  int count;
  // From the program's start; the first is during start-up, the second
  // well into the recording of the first scene.
  milliseconds moment;
};

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  return names;
}

class StopSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prism-signal-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "tmp");
    fs::create_directory(folder_ / "out");
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  // Starts prism with TMPDIR in the test's own folder (by default to
  // record into out/show.mkv), signals it, and returns its wait status.
  // sent_to_a_running_process counts the signals sent before it had ended:
  // one that ends the run quickly is gone before a second comes.
  int RunAndSignal(const SignalCase& c, std::vector<std::string> arguments = {},
                   std::vector<std::string> environment = {}, int* sent_to_a_running_process = nullptr) {
    if (arguments.empty()) arguments = {"--record", (folder_ / "out" / "show.mkv").string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("TMPDIR=" + (folder_ / "tmp").string());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = PRISM_BINARY;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string console = (folder_ / "console.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    std::this_thread::sleep_for(c.moment);
    int status = 0;
    int sent = 0;
    for (int i = 0; i < c.count; ++i) {
      // Far enough apart that a running process takes them as two.
      if (i > 0) std::this_thread::sleep_for(milliseconds(200));
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        if (sent_to_a_running_process != nullptr) *sent_to_a_running_process = sent;
        return status;
      }
      ::kill(pid, c.signal_number);
      ++sent;
    }
    if (sent_to_a_running_process != nullptr) *sent_to_a_running_process = sent;
    ::waitpid(pid, &status, 0);
    return status;
  }

  fs::path folder_;
};

TEST_P(StopSignalTest, LeavesNoTemporaryFileOfTheRun) {
  const SignalCase c = GetParam();
  int sent = 0;
  const int status = RunAndSignal(c, {}, {}, &sent);
  ASSERT_NE(status, -1) << "cannot start " << PRISM_BINARY;
  EXPECT_EQ(Listing(folder_ / "tmp"), std::vector<std::string>{});
  const fs::path recording = folder_ / "out" / "show.mkv";
  const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number;
  const bool running = c.moment >= milliseconds(1000);
  if (running && sent == 1) {
    // Asked once, the show leaves as with Escape and the recording ends (a
    // second signal found it gone).
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Listing(folder_ / "out"), std::vector<std::string>{recording.string()});
  } else if (running && sent == 2) {
    EXPECT_TRUE(killed) << status;
    EXPECT_EQ(Listing(folder_ / "out"), std::vector<std::string>{});
  } else if (killed) {
    // Right at the start a signal may come before the handlers are in and
    // end the process before the run made anything. Or the first ended the
    // short run and its recording was complete, in its place, when the
    // second came: then that, and nothing partial, is there.
    const std::vector<std::string> out = Listing(folder_ / "out");
    EXPECT_TRUE(out.empty() || out == std::vector<std::string>{recording.string()}) << ::testing::PrintToString(out);
  } else {
    // Or both signals came while the process had them blocked (or had not
    // run yet): the system keeps one of a kind, so they count as one, and
    // the run ends as if asked once.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Listing(folder_ / "out"), std::vector<std::string>{recording.string()});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopSignalTest,
    ::testing::Values(SignalCase{"IntOnceAtStartUp", SIGINT, 1, milliseconds(50)},
                      SignalCase{"IntTwiceAtStartUp", SIGINT, 2, milliseconds(50)},
                      SignalCase{"IntOnceInAScene", SIGINT, 1, milliseconds(2500)},
                      SignalCase{"IntTwiceInAScene", SIGINT, 2, milliseconds(2500)},
                      SignalCase{"TermOnceAtStartUp", SIGTERM, 1, milliseconds(50)},
                      SignalCase{"TermTwiceAtStartUp", SIGTERM, 2, milliseconds(50)},
                      SignalCase{"TermOnceInAScene", SIGTERM, 1, milliseconds(2500)},
                      SignalCase{"TermTwiceInAScene", SIGTERM, 2, milliseconds(2500)},
                      SignalCase{"HupOnceAtStartUp", SIGHUP, 1, milliseconds(50)},
                      SignalCase{"HupTwiceAtStartUp", SIGHUP, 2, milliseconds(50)},
                      SignalCase{"HupOnceInAScene", SIGHUP, 1, milliseconds(2500)},
                      SignalCase{"HupTwiceInAScene", SIGHUP, 2, milliseconds(2500)}),
    [](const auto& info) { return std::string(info.param.name); });

// The window, on SDL's drawing-in-memory display and silent sound device:
// the first signal ends the show through its own exit ("ZAP!") with the
// status a shell expects of the signal, and the private folder is gone.
TEST_F(StopSignalTest, AWindowedRunEndsThroughTheProgramsExit) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    // The display and sound drivers that SDL loads keep memory to the end;
    // a sanitizer build must not count that against the program.
    const int status = RunAndSignal({"", signal_number, 1, milliseconds(2500)}, {"--fps", "70"},
                                    {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    std::ifstream in(folder_ / "console.txt");
    const std::string console((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(console.find("ZAP!"), std::string::npos) << console;
    EXPECT_EQ(Listing(folder_ / "tmp"), std::vector<std::string>{});
    fs::remove(folder_ / "console.txt");
  }
}

}  // namespace
}  // namespace prism::apps
