// prismplay as a user runs it: the command line's conventions, a list of
// files played to their ends, Ctrl-C during a render, and the full-terminal
// view in a pseudo-terminal. The live runs use SDL's dummy audio driver.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "apps/prismplay/screen_view.h"
#include "prismplay_test_support.h"

namespace prism::prismplay {
namespace {

namespace fs = std::filesystem;
using testing::RunPrismplay;
using testing::ShortMod;
using testing::TempFolder;

// Runs the prismplay binary as a separate process and judges it by its exit status, its output and
// the files it leaves. Short runs go through a helper that collects both output streams. Renders
// that are to be interrupted are forked, watched until their temporary file has grown, then
// signalled and waited for. Live runs get a pseudo-terminal whose master end the test reads and
// queries. In the forked tests the child has to be reaped, and terminal settings have to be read
// before the master end is closed.
int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(PrismplayRun, UsageErrorsGiveOneLineAndStatus2) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"--frobnicate", "a.mod"}, {"--seconds", "100000", "a.mod"},
                                             {"--info=yes", "a.mod"}}) {
    const auto run = RunPrismplay(arguments);
    EXPECT_EQ(run.status, 2);
    // Two line ends: the usage line and one line besides it.
    EXPECT_EQ(LineCount(run.err), 2) << run.err;
    EXPECT_NE(run.err.find("usage: prismplay"), std::string::npos);
  }
  EXPECT_NE(RunPrismplay({"--seconds", "100000", "a.mod"}).err.find("at most 86400"), std::string::npos);
  const auto version = RunPrismplay({"--version"});
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(version.out.rfind("prismplay ", 0), 0u);
}

TEST(PrismplayRun, OptionsTakeEqualsAndFilesFollowTheDoubleDash) {
  TempFolder folder;
  folder.Write("--odd.mod", ShortMod(4, 8).Build());
  const fs::path out = folder.path() / "x.wav";
  const fs::path previous = fs::current_path();
  // Both the output and the module are given as relative names, so the run needs this folder as
  // its current one. The old folder is restored before the first ASSERT, which could leave the
  // test early.
  fs::current_path(folder.path());
  const auto run = RunPrismplay({"--out=x.wav", "--loops=2", "--info", "--json", "--", "--odd.mod"});
  fs::current_path(previous);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"file\": \"--odd.mod\""), std::string::npos) << run.out;
  // Eight rows of 0.12 s make 0.96 s, and two loops make 1.920 s.
  EXPECT_NE(run.out.find("\"length_seconds\": 1.920"), std::string::npos) << run.out;
  SF_INFO info{};
  SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  // Two loops of 0.96 s, and the player's short lead-in.
  EXPECT_NEAR(static_cast<double>(info.frames) / info.samplerate, 2 * 0.96, 0.2);
  sf_close(file);
}

TEST(PrismplayRun, AnExistingFileIsReplacedOnlyWithForce) {
  TempFolder folder;
  const fs::path module = folder.Write("song.mod", ShortMod(4, 8).Build());
  const fs::path out = folder.Write("out.wav", {'m', 'i', 'n', 'e'});
  const auto refused = RunPrismplay({"--out", out.string(), module.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  // The four bytes of "mine" are still there, so the refusal came before the file was touched.
  EXPECT_EQ(fs::file_size(out), 4u);
  // Even --force does not allow the module itself to be the output file.
  const auto same = RunPrismplay({"--wav", module.string(), "--force", module.string()});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(fs::file_size(module), ShortMod(4, 8).Build().size());
  const auto forced = RunPrismplay({"--out", out.string(), "--force", module.string()});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // One loop of 0.96 s at 44,100 frames of four bytes is about 169,000 bytes.
  EXPECT_GT(fs::file_size(out), 100'000u);
  // Nothing else in the folder: no temporary file stayed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{}), 2);
}

TEST(PrismplayRun, AListPlaysEachSongToItsEndAndSkipsWhatFails) {
  TempFolder folder;
  const fs::path first = folder.Write("first.mod", ShortMod(4, 8).Build());
  const fs::path second = folder.Write("second.mod", ShortMod(4, 4).Build());
  const auto run = RunPrismplay({"--loops", "1", first.string(), (folder.path() / "none.mod").string(),
                                 second.string()});
  // One missing file makes the whole run return 1, although the songs around it were played.
  EXPECT_EQ(run.status, 1);
  // One summary line per file played, in order; the missing one reported.
  ASSERT_EQ(LineCount(run.out), 2) << run.out;
  EXPECT_LT(run.out.find("first.mod"), run.out.find("second.mod"));
  EXPECT_NE(run.out.find("played 0:01"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("none.mod: No such file or directory"), std::string::npos) << run.err;
}

// Starts a long render into folder/x.flac and waits until its temporary
// file holds some sound.
pid_t StartLongRender(const TempFolder& folder, const fs::path& module, bool& writing) {
  const fs::path out = folder.path() / "x.flac";
  // The child gets 0 here and becomes prismplay. If exec fails it leaves by _exit, so that it does
  // not run on as a second copy of the test program.
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(PRISMPLAY_BINARY, PRISMPLAY_BINARY, "--quiet", "--seconds", "3000", "--out", out.c_str(),
            module.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Tells the caller whether sound was seen in time. The child is running either way, so the
  // caller must signal and reap it before asserting on this.
  writing = false;
  // Gives up after 2000 waits of 5 ms, at least ten seconds.
  for (int tries = 0; tries < 2000 && !writing; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      // With an error code, file_size does not throw if the file is renamed or removed after the
      // folder was listed.
      std::error_code error;
      if (entry.path().filename().string().starts_with(".x.flac") && fs::file_size(entry.path(), error) > 50'000) {
        writing = true;
      }
    }
  }
  return child;
}

TEST(PrismplayRun, CtrlCDuringARenderLeavesAReadableFile) {
  TempFolder folder;
  const fs::path module = folder.Write("song.mod", ShortMod(4, 64).Build());
  const fs::path out = folder.path() / "x.flac";
  bool writing = false;
  const pid_t child = StartLongRender(folder, module, writing);
  ::kill(child, SIGINT);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Checked only after the wait, so a failure here leaves no child behind.
  ASSERT_TRUE(writing);
  EXPECT_TRUE(WIFEXITED(status));
  // The shell's convention for an interrupted program, 130 for SIGINT, but reached by a normal
  // exit.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  SF_INFO info{};
  SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_GT(info.frames, 0);
  // Two samples to a frame, as the sound is stereo. The read below counts in frames, so it takes
  // info.frames and not the vector's size.
  std::vector<short> frames(2 * static_cast<std::size_t>(info.frames));
  // Reading every frame the header promises shows that the file was properly finished, not just
  // cut off.
  EXPECT_EQ(sf_readf_short(file, frames.data(), info.frames), info.frames);
  sf_close(file);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{}), 2);
}

TEST(PrismplayRun, TwoSignalsDuringARenderLeaveNoPartialFile) {
  TempFolder folder;
  const fs::path module = folder.Write("song.mod", ShortMod(4, 64).Build());
  bool writing = false;
  const pid_t child = StartLongRender(folder, module, writing);
  ::kill(child, SIGTERM);
  ::kill(child, SIGHUP);
  // Collected but not checked, because the run may end in more than one way here.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(writing);
  // Whichever came second ended the run before or after the file was
  // complete: either way no temporary file stays, and what stays reads.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with(".x.flac")) << name;
    if (name == "x.flac") {
      SF_INFO info{};
      SNDFILE* file = sf_open(entry.path().c_str(), SFM_READ, &info);
      EXPECT_NE(file, nullptr);
      // EXPECT does not stop the test, so a file that failed to open must be kept from sf_close.
      if (file != nullptr) sf_close(file);
    }
  }
}

// The frames a full-terminal view drew: each starts at the cursor's home.
std::vector<std::vector<std::string>> Frames(const std::string& output) {
  std::vector<std::vector<std::string>> frames;
  std::size_t at = 0;
  while ((at = output.find("\x1b[H", at)) != std::string::npos) {
    // Steps over the three bytes of ESC [ H, so the next search finds the following frame and not
    // this one again.
    at += 3;
    // For the last frame the search gives npos, which min turns into the end of the output.
    const std::size_t end = std::min(output.find("\x1b[H", at), output.size());
    // Only whole frames: they end by clearing the rest of the screen.
    const std::string frame = output.substr(at, end - at);
    if (frame.find("\x1b[J") == std::string::npos) continue;
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < frame.size(); ++i) {
      if (frame[i] == '\x1b') {
        // Skip a control sequence: ESC [ parameters final-letter.
        ++i;
        while (i < frame.size() && !std::isalpha(static_cast<unsigned char>(frame[i]))) ++i;
        // Here i is on the final letter and the loop's own increment passes it. In ESC [ 1 m A the
        // next character looked at is A.
        continue;
      }
      if (frame[i] == '\r') continue;
      if (frame[i] == '\n') {
        lines.push_back(line);
        line.clear();
        continue;
      }
      line += frame[i];
    }
    // The last line has no line end of its own, so a frame with 23 line ends counts as 24 lines.
    lines.push_back(line);
    frames.push_back(lines);
  }
  return frames;
}

int Widest(const std::vector<std::string>& lines) {
  int widest = 0;
  // Measured in terminal columns and not in bytes, which differ for text outside ASCII.
  for (const std::string& line : lines) widest = std::max(widest, TextColumns(line));
  return widest;
}

TEST(PrismplayRun, TheViewFitsAPseudoTerminalAndFollowsItsSize) {
  TempFolder folder;
  const fs::path module = folder.Write("wide.mod", ShortMod(32, 64).Build());
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  int master = -1;
  // The child gets the pseudo-terminal as its standard streams, already at 80 by 24, and the test
  // keeps the master end.
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::execl(PRISMPLAY_BINARY, PRISMPLAY_BINARY, "--loops", "0", module.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string output;
  // Collects output for the given span. Reading also keeps the terminal's buffer from filling up,
  // which would block the child in its writes.
  auto read_for = [&](std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
      pollfd poll_master{master, POLLIN, 0};
      // The short timeout lets the deadline be looked at again when nothing arrives.
      if (::poll(&poll_master, 1, 20) <= 0) continue;
      char buffer[8192];
      const ssize_t count = ::read(master, buffer, sizeof buffer);
      // Reading fails once the child has closed its end, so the wait can stop early.
      if (count <= 0) break;
      output.append(buffer, static_cast<std::size_t>(count));
    }
  };
  read_for(std::chrono::milliseconds(1500));
  // Frames up to this count were drawn for 80 by 24 and are checked against that size below.
  const std::size_t before_resize = Frames(output).size();
  // Setting a new size on the master makes the kernel send SIGWINCH to the program in the
  // terminal.
  size.ws_col = 50;
  size.ws_row = 16;
  ::ioctl(master, TIOCSWINSZ, &size);
  read_for(std::chrono::milliseconds(600));
  EXPECT_EQ(::write(master, "q", 1), 1);
  read_for(std::chrono::milliseconds(500));
  int status = 0;
  ::waitpid(child, &status, 0);
  termios after{};
  // The settings have to be read while the master is still open. Where the query fails, the check
  // at the end is left out.
  const bool have_settings = ::tcgetattr(master, &after) == 0;
  ::close(master);

  const auto frames = Frames(output);
  ASSERT_GT(before_resize, 2u) << output;
  // At least two more whole frames must have come after the resize.
  ASSERT_GT(frames.size(), before_resize + 1);
  for (std::size_t i = 0; i < before_resize; ++i) {
    EXPECT_LE(Widest(frames[i]), 80) << "frame " << i;
    EXPECT_LE(frames[i].size(), 24u);
  }
  // The key line fills the 80 columns; after the resize it is cut to 50.
  EXPECT_EQ(Widest(frames[before_resize - 1]), 80);
  EXPECT_EQ(Widest(frames.back()), 50);
  EXPECT_LE(frames.back().size(), 16u);
  // A child ended by a signal gives -1 here, so it cannot pass for exit status 0.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  // The terminal got its settings back.
  if (have_settings) {
    // ICANON is line-by-line input, which the view turns off while it runs.
    EXPECT_NE(after.c_lflag & ICANON, 0u);
  }
}

TEST(PrismplayRun, StopSignalsInLivePlayGiveTheTerminalBack) {
  TempFolder folder;
  const fs::path module = folder.Write("song.mod", ShortMod(4, 64).Build());
  struct Case {
    const char* name;
    std::vector<int> signals;
    // The exit code after one signal; after two, the process ends by the
    // one handled second (threads may take them in either order).
    int status;
  };
  const Case cases[] = {
      {"SigintOnce", {SIGINT}, 128 + SIGINT},
      {"SighupOnce", {SIGHUP}, 128 + SIGHUP},
      {"SigintThenSigterm", {SIGINT, SIGTERM}, -1},
  };
  for (const Case& c : cases) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::execl(PRISMPLAY_BINARY, PRISMPLAY_BINARY, "--loops", "0", module.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Until the view is up, the terminal in raw mode.
    std::string output;
    // At most 500 rounds, each waiting up to 10 ms, until the first whole frame is seen.
    for (int tries = 0; tries < 500 && output.find("\x1b[J") == std::string::npos; ++tries) {
      pollfd poll_master{master, POLLIN, 0};
      if (::poll(&poll_master, 1, 10) <= 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(master, buffer, sizeof buffer);
      if (count <= 0) break;
      output.append(buffer, static_cast<std::size_t>(count));
    }
    termios during{};
    ASSERT_EQ(::tcgetattr(master, &during), 0);
    // Shows that raw mode was really on, as otherwise the checks after the run would prove
    // nothing.
    EXPECT_EQ(during.c_lflag & ICANON, 0u) << c.name;
    // Two signals go out back to back, without waiting for the first to take effect.
    for (const int signal_number : c.signals) ::kill(child, signal_number);
    // The pty has to be read for the program to finish its writes.
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so the loop alternates between asking for its
    // end and emptying the terminal.
    while (::waitpid(child, &status, WNOHANG) == 0) {
      pollfd poll_master{master, POLLIN, 0};
      char buffer[4096];
      // A failed read means that the child's side is closed, so a blocking wait can collect the
      // status.
      if (::poll(&poll_master, 1, 10) > 0 && ::read(master, buffer, sizeof buffer) <= 0) {
        ::waitpid(child, &status, 0);
        break;
      }
    }
    // A negative status marks the case in which the process must die by a signal instead of
    // exiting.
    if (c.status >= 0) {
      EXPECT_TRUE(WIFEXITED(status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
      EXPECT_TRUE(WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM) << c.name;
    }
    termios after{};
    ASSERT_EQ(::tcgetattr(master, &after), 0);
    // Line input and echo must be back in every case, also when the second signal killed the
    // process.
    EXPECT_NE(after.c_lflag & ICANON, 0u) << c.name;
    EXPECT_NE(after.c_lflag & ECHO, 0u) << c.name;
    ::close(master);
  }
}

}  // namespace
}  // namespace prism::prismplay
