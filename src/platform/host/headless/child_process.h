#pragma once
// A helper program (the video encoder) started without a shell: the program's
// path and an argument vector, optionally fed through its standard input.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prism::host {

// The first executable file called name in the directories of PATH.
std::optional<std::filesystem::path> FindProgram(std::string_view name);

class ChildProcess {
 public:
  // Starts program with arguments (argv[0] is added); with feed_input its
  // standard input reads what Write sends. Nothing, and error set, when the
  // program cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments, bool feed_input,
                                             std::string& error);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False once the child no longer reads (it ended or failed).
  bool Write(const void* data, std::size_t bytes);
  // End of input for the child.
  void CloseInput();
  // Closes the input and waits for the end: the exit status, or 128 plus
  // the signal that ended it.
  int Wait();
  pid_t pid() const { return pid_; }

 private:
  ChildProcess(pid_t pid, int input) : pid_(pid), input_(input) {}
  pid_t pid_;
  int input_;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace prism::host
