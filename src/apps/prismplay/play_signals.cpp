/*
 * Signal handlers record what came in file-wide atomics, and the playing code polls them through
 * the static methods. As that state is shared by the whole process, one PlaySignals object should
 * live at a time. Its constructor installs the handlers and its destructor puts the earlier ones
 * back.
 */
#include "apps/prismplay/play_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace prism::prismplay {

namespace {

// The handler reads fixed storage and atomics only: it may not allocate.
constexpr std::size_t kPathBytes = 4096;
// Holds a complete path whenever g_has_file is true.
std::array<char, kPathBytes> g_abandon_file{};
std::atomic<bool> g_has_file{false};
termios g_terminal{};
std::atomic<int> g_terminal_fd{-1};
std::atomic<int> g_signals{0};
std::atomic<int> g_first_signal{0};
std::atomic<bool> g_resized{false};

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old[kStopSignals.size()];
struct sigaction g_old_winch;

// The signal is blocked while its own handler runs, so the one raised at the end takes its default
// effect once the handler returns.
void OnStop(int signal_number) {
  if (g_signals.fetch_add(1) == 0) {
    g_first_signal.store(signal_number);
    return;
  }
  // Second signal: only async-signal-safe calls from here on.
  if (g_has_file.load()) ::unlink(g_abandon_file.data());
  const int fd = g_terminal_fd.load();
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &g_terminal);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void OnResize(int) { g_resized.store(true); }

}  // namespace

PlaySignals::PlaySignals() {
  g_signals.store(0);
  g_first_signal.store(0);
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls are restarted where possible, so a stop is noticed by polling
  // StopRequested, not by a failed call.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &action, &g_old[i]);
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &resize, &g_old_winch);
}

PlaySignals::~PlaySignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &g_old[i], nullptr);
  ::sigaction(SIGWINCH, &g_old_winch, nullptr);
  g_has_file.store(false);
  g_terminal_fd.store(-1);
}

bool PlaySignals::StopRequested() { return g_signals.load() > 0; }
int PlaySignals::StopSignal() { return g_first_signal.load(); }
// Reading and clearing in one step keeps a resize that arrives in between from being lost.
bool PlaySignals::TakeResize() { return g_resized.exchange(false); }

void PlaySignals::RemoveOnAbandon(const std::filesystem::path& file) {
  // The flag is down during the copy, so a second signal cannot unlink a half-written path. A path
  // too long for the buffer stays unregistered.
  g_has_file.store(false);
  const std::string& text = file.native();
  if (text.empty() || text.size() >= kPathBytes) return;
  std::memcpy(g_abandon_file.data(), text.c_str(), text.size() + 1);
  g_has_file.store(true);
}

void PlaySignals::RestoreTerminalOnAbandon(int fd, const termios& settings) {
  // The same order for the terminal: no descriptor is offered until its settings are complete.
  g_terminal_fd.store(-1);
  g_terminal = settings;
  g_terminal_fd.store(fd);
}

void PlaySignals::ForgetTerminal() { g_terminal_fd.store(-1); }

}  // namespace prism::prismplay
