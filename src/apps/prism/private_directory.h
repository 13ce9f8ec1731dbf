#pragma once
// The run's private temporary folder: DOS's current directory of the
// emulated machine, where the built-in module is written and deleted. It is
// removed on every way out: SIGINT, SIGTERM and SIGHUP included (the first
// ends the run through the program's exit, a second removes the folder
// from the signal handler).

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/host/stop_signals.h"

namespace prism::apps {

class PrivateDirectory {
 public:
  // Nothing when no folder could be made.
  static std::optional<PrivateDirectory> Make();
  ~PrivateDirectory();
  PrivateDirectory(PrivateDirectory&& other) noexcept;
  PrivateDirectory& operator=(PrivateDirectory&&) = delete;
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  PrivateDirectory(std::filesystem::path path, std::unique_ptr<host::StopSignals> signals);
  std::filesystem::path path_;
  // The stop signals' scope, for as long as the folder lives.
  std::unique_ptr<host::StopSignals> signals_;
};

}  // namespace prism::apps
