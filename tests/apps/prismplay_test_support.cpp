/*
 * Makes the inputs for prismplay's tests and runs the real binary on them. A test usually builds a
 * module, writes its bytes into a folder of its own, and hands the path to the code under test or
 * to a child process. The child's two output streams go to files without names, which are read
 * back after it has ended.
 */
#include "prismplay_test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace prism::prismplay::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "prism-test-prismplay-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so the path is taken from it only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Errors are collected here and ignored, since a destructor must not throw.
  std::error_code error;
  // A folder a test made unreadable must still go.
  for (const auto& entry : fs::recursive_directory_iterator(path_, error)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(path_, error);
}

fs::path TempFolder::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const fs::path file = path_ / name;
  // The stream closes on return, so the file is written out before the caller opens it.
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// rows runs from 1 to 64. A full pattern of 64 needs no break, as it ends by itself.
player::testing::ModFile ShortMod(std::uint16_t channels, std::uint16_t rows) {
  player::testing::ModFile mod;
  mod.channels = channels;
  // Four characters for up to 99 channels: 4 gives M.K., 6 gives 6CHN, 32 gives 32CH.
  mod.signature = channels == 4 ? "M.K." : std::to_string(channels) + "CH";
  if (channels < 10 && channels != 4) mod.signature = std::to_string(channels) + "CHN";
  player::testing::ModSample sample;
  sample.name = "square";
  // One cycle at +64 and -64 as signed bytes; its 64 bytes are the 32 words of the loop.
  for (int i = 0; i < 64; ++i) sample.data.push_back(i < 32 ? 0x40 : 0xC0);
  sample.loop_start_words = 0;
  sample.loop_length_words = 32;
  mod.samples.push_back(sample);
  player::testing::ModPattern pattern(channels);
  for (std::uint16_t c = 0; c < channels; ++c) pattern.Set(0, c, 428, 1);
  // Break to the next order (past the end: the song loops) on the last row.
  if (rows < 64) pattern.Set(static_cast<std::uint16_t>(rows - 1), 0, 0, 0, 0x0D, 0);
  mod.patterns.push_back(pattern);
  return mod;
}

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace

RunResult RunPrismplay(const std::vector<std::string>& arguments) {
  char out_name[] = "/tmp/prism-test-out-XXXXXX";
  char err_name[] = "/tmp/prism-test-err-XXXXXX";
  // Files and not pipes: the child can write any amount without blocking while the parent waits.
  const int out_fd = ::mkstemp(out_name);
  const int err_fd = ::mkstemp(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    std::string binary = PRISMPLAY_BINARY;
    argv.push_back(binary.data());
    // execv wants writable strings; the copies are complete before pointers to them are taken.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  RunResult result;
  // 127 also stands for a binary that could not be started; signal 15 gives 143.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::lseek(out_fd, 0, SEEK_SET);
  ::lseek(err_fd, 0, SEEK_SET);
  // The child shared these file offsets and left them at the end, hence the rewind first.
  result.out = ReadAll(out_fd);
  result.err = ReadAll(err_fd);
  ::close(out_fd);
  ::close(err_fd);
  return result;
}

}  // namespace prism::prismplay::testing
