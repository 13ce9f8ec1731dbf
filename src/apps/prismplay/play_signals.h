#pragma once
// SIGINT, SIGTERM and SIGHUP while prismplay plays or renders. The first
// asks the work to end the way a user would (a render keeps what it made,
// as a complete file); the second leaves at once: the partial output file
// is removed, the terminal gets its settings back, and the process ends
// with the signal. SIGWINCH only notes that the terminal changed size.

#include <termios.h>

#include <filesystem>

namespace prism::prismplay {

class PlaySignals {
 public:
  PlaySignals();
  ~PlaySignals();
  PlaySignals(const PlaySignals&) = delete;
  PlaySignals& operator=(const PlaySignals&) = delete;

  // Whether a first stop signal came (it stays set).
  static bool StopRequested();
  // The signal that asked, for the exit status (128 + it); 0 when none.
  static int StopSignal();
  // Whether the terminal changed size since the last call.
  static bool TakeResize();

  // What a second signal removes or restores; an empty path forgets it.
  static void RemoveOnAbandon(const std::filesystem::path& file);
  static void RestoreTerminalOnAbandon(int fd, const termios& settings);
  static void ForgetTerminal();
};

}  // namespace prism::prismplay
