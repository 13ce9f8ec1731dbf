/*
 * Catches SIGINT and SIGTERM in two stages that share one counter, so one of each also makes two.
 * The first only raises a flag, which TakeRequest hands to ordinary code. The second works through
 * fixed tables of children, files and directories, then ends the process by the same signal. The
 * tables have to be filled after construction, which empties them.
 */
#include "platform/host/headless/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace prism::host {

namespace {

// Everything the handler touches is fixed storage written before the
// handlers go in or as plain atomics: a signal handler may not allocate.
constexpr std::size_t kMaxPaths = 8;
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kMaxChildren = 4;

struct AbandonList {
  std::array<std::array<char, kPathBytes>, kMaxPaths> files{};
  std::atomic<std::size_t> file_count{0};
  std::array<std::array<char, kPathBytes>, kMaxPaths> directories{};
  std::atomic<std::size_t> directory_count{0};
  std::array<std::atomic<pid_t>, kMaxChildren> children{};
};

AbandonList g_abandon;
std::atomic<int> g_signals{0};
std::atomic<bool> g_request{false};
struct sigaction g_old_int, g_old_term;

// The raised signal is blocked while its own handler runs, so the default action ends the process
// as the handler returns.
void OnStopSignal(int signal_number) {
  if (g_signals.fetch_add(1) == 0) {
    g_request.store(true);
    return;
  }
  // Second signal: only async-signal-safe calls from here on.
  for (auto& child : g_abandon.children) {
    const pid_t pid = child.load();
    if (pid > 0) ::kill(pid, SIGKILL);
  }
  for (std::size_t i = 0; i < g_abandon.file_count.load(); ++i) ::unlink(g_abandon.files[i].data());
  for (std::size_t i = 0; i < g_abandon.directory_count.load(); ++i) ::rmdir(g_abandon.directories[i].data());
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void Store(std::array<std::array<char, kPathBytes>, kMaxPaths>& list, std::atomic<std::size_t>& count,
           const std::filesystem::path& path) {
  const std::string& text = path.native();
  const std::size_t i = count.load();
  // A path too long for its slot with the closing zero (4096 bytes or more) is left out whole,
  // since a shortened one could name something else.
  if (i >= kMaxPaths || text.size() >= kPathBytes) return;
  std::memcpy(list[i].data(), text.c_str(), text.size() + 1);
  // Raised only after the copy, so a signal arriving in between never meets a half-written path.
  count.store(i + 1);
}

}  // namespace

StopSignals::StopSignals() {
  g_signals.store(0);
  g_request.store(false);
  g_abandon.file_count.store(0);
  g_abandon.directory_count.store(0);
  for (auto& child : g_abandon.children) child.store(0);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls that can be restarted carry on, so the first signal does not make a
  // write under way fail.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &g_old_int);
  ::sigaction(SIGTERM, &action, &g_old_term);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &g_old_int, nullptr);
  ::sigaction(SIGTERM, &g_old_term, nullptr);
}

// Reads and clears in one step, so a request is answered once.
bool StopSignals::TakeRequest() { return g_request.exchange(false); }

void StopSignals::RemoveOnAbandon(const std::filesystem::path& file) {
  Store(g_abandon.files, g_abandon.file_count, file);
}

void StopSignals::RemoveDirectoryOnAbandon(const std::filesystem::path& directory) {
  Store(g_abandon.directories, g_abandon.directory_count, directory);
}

void StopSignals::KillOnAbandon(pid_t child) {
  for (auto& slot : g_abandon.children) {
    pid_t empty = 0;
    // Claims the slot only if it still holds 0, the mark of a free one.
    if (slot.compare_exchange_strong(empty, child)) return;
  }
}

void StopSignals::Forget(pid_t child) {
  for (auto& slot : g_abandon.children) {
    pid_t expected = child;
    // A child that has ended must be taken out, as the system may give its number to another
    // process.
    slot.compare_exchange_strong(expected, 0);
  }
}

}  // namespace prism::host
