/*
 * Keeps a process-wide list of child processes and temporary paths, in fixed slots that a signal
 * handler can walk by itself. The first stop signal only leaves a request for the program to poll;
 * a later one works through the list and raises the signal again with its default action. Scopes
 * add to the list as they go, and a nesting count decides which of them installs and restores the
 * handlers.
 */
#include "platform/host/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace prism::host {

namespace {

// Everything the handler touches is fixed storage written before a slot is
// marked in use, or plain atomics: a signal handler may not allocate.
constexpr std::size_t kMaxPaths = 16;
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kMaxChildren = 4;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct PathSlot {
  std::atomic<bool> used{false};
  std::array<char, kPathBytes> path{};
};

struct AbandonList {
  std::array<PathSlot, kMaxPaths> files;
  std::array<PathSlot, kMaxPaths> directories;
  std::array<std::atomic<pid_t>, kMaxChildren> children{};
};

AbandonList g_abandon;
std::atomic<int> g_signals{0};
std::atomic<int> g_first_signal{0};
std::atomic<bool> g_request{false};
int g_depth = 0;
struct sigaction g_old[3];

void OnStopSignal(int signal_number) {
  // fetch_add returns the count before this signal, so 0 marks the first and 1 or more takes the
  // path below.
  if (g_signals.fetch_add(1) == 0) {
    g_first_signal.store(signal_number);
    g_request.store(true);
    return;
  }
  // Second signal: only async-signal-safe calls from here on.
  for (auto& child : g_abandon.children) {
    const pid_t pid = child.load();
    // An empty slot holds 0, and kill with pid 0 would hit the process's own group.
    if (pid > 0) ::kill(pid, SIGKILL);
  }
  // A killed child writes nothing more: no file it was about to make can
  // appear after the removal below.
  for (auto& child : g_abandon.children) {
    const pid_t pid = child.load();
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
  for (PathSlot& slot : g_abandon.files) {
    if (slot.used.load()) ::unlink(slot.path.data());
  }
  for (PathSlot& slot : g_abandon.directories) {
    if (slot.used.load()) ::rmdir(slot.path.data());
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void Store(std::array<PathSlot, kMaxPaths>& list, const std::filesystem::path& path) {
  const std::string& text = path.native();
  // The terminator needs a byte too: 4,095 bytes fit, 4,096 do not. Such a path stays off the
  // list, as does one that finds no free slot.
  if (text.size() >= kPathBytes) return;
  for (PathSlot& slot : list) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path.data(), text.c_str(), text.size() + 1);
    // Set last, so the handler never reads a half-copied path.
    slot.used.store(true);
    return;
  }
}

void Drop(std::array<PathSlot, kMaxPaths>& list, const std::filesystem::path& path) {
  for (PathSlot& slot : list) {
    if (slot.used.load() && path.native() == slot.path.data()) slot.used.store(false);
  }
}

}  // namespace

StopSignalsDeferred::StopSignalsDeferred() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : kSignals) sigaddset(&blocked, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old_);
}

// A stop signal that came in the meantime is delivered once the old mask is back, if that mask
// lets it through.
StopSignalsDeferred::~StopSignalsDeferred() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

StopSignals::StopSignals() {
  // Only the outermost scope clears the state; an inner one would wipe out a signal already
  // counted and the outer scope's paths.
  if (g_depth++ > 0) return;
  g_signals.store(0);
  g_first_signal.store(0);
  g_request.store(false);
  for (PathSlot& slot : g_abandon.files) slot.used.store(false);
  for (PathSlot& slot : g_abandon.directories) slot.used.store(false);
  for (auto& child : g_abandon.children) child.store(0);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // A handler runs to its end before the next signal's: the second one
  // never meets a first half done.
  for (const int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_old[i]);
}

StopSignals::~StopSignals() {
  // Done before the depth check, since an inner scope's paths must leave the list while the outer
  // handlers stay installed.
  for (const auto& path : registered_) ForgetPath(path);
  if (--g_depth > 0) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_old[i], nullptr);
}

bool StopSignals::TakeRequest() { return g_request.exchange(false); }
int StopSignals::FirstSignal() { return g_first_signal.load(); }

void StopSignals::RemoveOnAbandon(const std::filesystem::path& file) {
  Store(g_abandon.files, file);
  registered_.push_back(file);
}

void StopSignals::RemoveDirectoryOnAbandon(const std::filesystem::path& directory) {
  Store(g_abandon.directories, directory);
  registered_.push_back(directory);
}

void StopSignals::ForgetPath(const std::filesystem::path& path) {
  Drop(g_abandon.files, path);
  Drop(g_abandon.directories, path);
}

void StopSignals::KillOnAbandon(pid_t child) {
  for (auto& slot : g_abandon.children) {
    // A failed exchange writes the slot's pid into empty, so it is reset for each slot.
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, child)) return;
  }
}

void StopSignals::Forget(pid_t child) {
  for (auto& slot : g_abandon.children) {
    pid_t expected = child;
    slot.compare_exchange_strong(expected, 0);
  }
}

}  // namespace prism::host
