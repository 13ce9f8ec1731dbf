#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP, for every host. The first asks the
// program to leave the way a user would, with Escape, so that the run ends
// through the program's own exit (the recording still complete); the second
// abandons the run: the helper programs are killed, every temporary file
// and folder of the run is removed, and the process ends with the signal.
//
// One set of handlers serves the whole process: scopes nest (the app's
// around a host's), the outermost installs and restores them, and every
// scope's temporary files share one list.

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace prism::host {

// Blocks the stop signals on this thread while a temporary file or folder
// is made and put on the list, so that an abandoning signal cannot come
// between the two. (The recorder makes them before it starts any thread.)
class StopSignalsDeferred {
 public:
  StopSignalsDeferred();
  ~StopSignalsDeferred();
  StopSignalsDeferred(const StopSignalsDeferred&) = delete;
  StopSignalsDeferred& operator=(const StopSignalsDeferred&) = delete;

 private:
  sigset_t old_;
};

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether a first signal came and has not been taken yet.
  static bool TakeRequest();
  // The first stop signal of the run, or 0.
  static int FirstSignal();

  // What an abandoned run leaves behind: files are removed first, then
  // folders (which must be empty by then). ForgetPath takes a path off
  // again once its owner has removed it; a scope's paths are forgotten when
  // the scope ends.
  void RemoveOnAbandon(const std::filesystem::path& file);
  void RemoveDirectoryOnAbandon(const std::filesystem::path& directory);
  void ForgetPath(const std::filesystem::path& path);
  // Children are killed, and waited for, before the files go.
  static void KillOnAbandon(pid_t child);
  static void Forget(pid_t child);

 private:
  std::vector<std::filesystem::path> registered_;
};

}  // namespace prism::host
