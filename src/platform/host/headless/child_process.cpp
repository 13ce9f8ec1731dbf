#include "platform/host/headless/child_process.h"

#include "platform/host/stop_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

extern char** environ;

namespace prism::host {

std::optional<std::filesystem::path> FindProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : std::string(dir)) / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    dirs.remove_prefix(colon + 1);
  }
}

namespace {

constexpr int kInputBufferBytes = 4 << 20;

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::filesystem::path& program,
                                                  const std::vector<std::string>& arguments, bool feed_input,
                                                  std::string& error, int extra_inputs, bool capture_errors) {
  // The inputs are socket pairs rather than pipes so that a child that went
  // away gives an error on send (MSG_NOSIGNAL) instead of SIGPIPE for the
  // whole process. ends[i] = {child's end, ours}; slot 0 is standard input.
  const int count = (feed_input ? 1 : 0) + extra_inputs;
  std::vector<std::array<int, 2>> ends;
  const auto close_all = [&] {
    for (auto& pair : ends) {
      for (int fd : pair) {
        if (fd >= 0) ::close(fd);
      }
    }
  };
  for (int i = 0; i < count; ++i) {
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      error = std::string("cannot make a pipe: ") + ::strerror(errno);
      close_all();
      return nullptr;
    }
    ::shutdown(pair[0], SHUT_WR);
    // A picture is megabytes; the default buffer (a few hundred KB) would
    // hand each over in many small pieces, each a wake-up of both sides.
    // The system caps the size at its own limit.
    const int buffer_bytes = kInputBufferBytes;
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer_bytes, sizeof buffer_bytes);
    ends.push_back({pair[0], pair[1]});
  }

  int errors[2] = {-1, -1};
  if (capture_errors && ::pipe2(errors, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + ::strerror(errno);
    close_all();
    return nullptr;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture_errors) posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  // dup2 clears close-on-exec on the child's copies only. The child's ends
  // are all above 2, and the extra ones are moved to 3, 4, ... in order:
  // first out of the way (to their own number + 100) so that no dup2 lands
  // on an end still to be moved.
  const int first_extra = feed_input ? 1 : 0;
  if (feed_input) posix_spawn_file_actions_adddup2(&actions, ends[0][0], STDIN_FILENO);
  for (int i = first_extra; i < count; ++i) {
    posix_spawn_file_actions_adddup2(&actions, ends[static_cast<std::size_t>(i)][0], 100 + i);
  }
  for (int i = first_extra; i < count; ++i) {
    posix_spawn_file_actions_adddup2(&actions, 100 + i, 3 + (i - first_extra));
    posix_spawn_file_actions_addclose(&actions, 100 + i);
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group keeps the terminal's Ctrl-C away from the child:
  // the host decides how a recording ends. Signals this process ignores
  // or handles are back at their defaults there.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_strings;
  argv_strings.push_back(program.filename().string());
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argv_strings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  std::vector<Input> inputs;
  for (auto& pair : ends) {
    ::close(pair[0]);
    pair[0] = -1;
    inputs.push_back({pair[1], 0});
  }
  if (capture_errors) ::close(errors[1]);
  if (result != 0) {
    for (const Input& in : inputs) ::close(in.fd);
    if (capture_errors) ::close(errors[0]);
    error = "cannot start " + program.string() + ": " + ::strerror(result);
    return nullptr;
  }
  // An abandoned run kills it before it removes the files it writes.
  StopSignals::KillOnAbandon(pid);
  if (inputs.empty()) inputs.push_back({-1, 0});
  auto child = std::unique_ptr<ChildProcess>(new ChildProcess(pid, std::move(inputs)));
  child->error_output_ = errors[0];
  return child;
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (error_output_ >= 0) ::close(error_output_);
}

bool ChildProcess::Write(const void* data, std::size_t bytes, int input) {
  Input& in = inputs_[static_cast<std::size_t>(input)];
  if (in.fd < 0) {
    if (in.error == 0) in.error = EPIPE;
    return false;
  }
  const auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t sent = ::send(in.fd, p, bytes, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      in.error = errno;
      CloseInput(input);
      return false;
    }
    p += sent;
    bytes -= static_cast<std::size_t>(sent);
  }
  return true;
}

void ChildProcess::CloseInput(int input) {
  Input& in = inputs_[static_cast<std::size_t>(input)];
  if (in.fd < 0) return;
  ::close(in.fd);
  in.fd = -1;
}

void ChildProcess::CloseInput() {
  for (std::size_t i = 0; i < inputs_.size(); ++i) CloseInput(static_cast<int>(i));
}

int ChildProcess::Wait() {
  CloseInput();
  if (reaped_) return status_;
  int status = 0;
  pid_t reaped;
  while ((reaped = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  StopSignals::Forget(pid_);
  if (reaped < 0) {
    // Someone else reaped it: its end is unknown, which is a failure.
    status_ = 255;
  } else if (WIFEXITED(status)) {
    status_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    status_ = 128 + WTERMSIG(status);
  }
  return status_;
}

}  // namespace prism::host
