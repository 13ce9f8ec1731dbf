#include "platform/host/headless/child_process.h"

#include "platform/host/stop_signals.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::filesystem::path& program,
                                                  const std::vector<std::string>& arguments, bool feed_input,
                                                  std::string& error) {
  // The input is a socket pair rather than a pipe so that a child that went
  // away gives an error on send (MSG_NOSIGNAL) instead of SIGPIPE for the
  // whole process.
  int ends[2] = {-1, -1};
  if (feed_input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = std::string("cannot make a pipe: ") + ::strerror(errno);
    return nullptr;
  }
  if (feed_input) ::shutdown(ends[0], SHUT_WR);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the child's standard input only.
  if (feed_input) posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);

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
  if (feed_input) ::close(ends[0]);
  if (result != 0) {
    if (feed_input) ::close(ends[1]);
    error = "cannot start " + program.string() + ": " + ::strerror(result);
    return nullptr;
  }
  // An abandoned run kills it before it removes the files it writes.
  StopSignals::KillOnAbandon(pid);
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, feed_input ? ends[1] : -1));
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

bool ChildProcess::Write(const void* data, std::size_t bytes) {
  if (input_ < 0) return false;
  const auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t sent = ::send(input_, p, bytes, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      CloseInput();
      return false;
    }
    p += sent;
    bytes -= static_cast<std::size_t>(sent);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (input_ < 0) return;
  ::close(input_);
  input_ = -1;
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
