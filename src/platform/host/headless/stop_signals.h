#pragma once
// Ctrl-C (SIGINT) and SIGTERM while recording. The first asks the program
// to leave the way a user would, with Escape, so that the recording ends
// cleanly and is still complete; the second abandons the recording: the
// helper programs are killed, the temporary files removed, and the process
// ends with the signal. Only one recording installs these at a time.

#include <sys/types.h>

#include <filesystem>

namespace prism::host {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether a first signal came and has not been taken yet.
  static bool TakeRequest();

  // What an abandoned recording leaves behind: files are removed first,
  // then directories (which must be empty by then).
  void RemoveOnAbandon(const std::filesystem::path& file);
  void RemoveDirectoryOnAbandon(const std::filesystem::path& directory);
  void KillOnAbandon(pid_t child);
  void Forget(pid_t child);
};

}  // namespace prism::host
