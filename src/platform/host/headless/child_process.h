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
  // standard input reads what Write sends, and each of extra_inputs more
  // streams is the child's file descriptor 3, 4, ... (ffmpeg's "pipe:3").
  // With capture_errors its standard error comes to error_output() instead
  // of ours. Nothing, and error set, when the program cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments, bool feed_input,
                                             std::string& error, int extra_inputs = 0, bool capture_errors = false);
  // The read end of the child's standard error, or -1; ours to read, and
  // closed with the ChildProcess.
  int error_output() const { return error_output_; }
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // To input 0 (standard input) or one of the extra ones. False once the
  // child no longer reads it (it ended or failed); write_error() then says
  // why. Safe from one thread per input.
  bool Write(const void* data, std::size_t bytes, int input = 0);
  // The errno of the first failed Write of an input; 0 while none failed.
  int write_error(int input = 0) const { return inputs_[static_cast<std::size_t>(input)].error; }
  // End of one input, or of all of them.
  void CloseInput(int input);
  void CloseInput();
  // Closes the inputs and waits for the end: the exit status, or 128 plus
  // the signal that ended it.
  int Wait();
  pid_t pid() const { return pid_; }

 private:
  struct Input {
    int fd = -1;
    int error = 0;
  };
  ChildProcess(pid_t pid, std::vector<Input> inputs) : pid_(pid), inputs_(std::move(inputs)) {}
  pid_t pid_;
  std::vector<Input> inputs_;
  int error_output_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace prism::host
