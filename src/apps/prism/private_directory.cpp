#include "apps/prism/private_directory.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace prism::apps {

namespace fs = std::filesystem;

std::optional<PrivateDirectory> PrivateDirectory::Make() {
  // The handlers go in first, so that no stop signal can come between the
  // folder's making and its joining their list.
  auto signals = std::make_unique<host::StopSignals>();
  host::StopSignalsDeferred deferred;
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "prism-XXXXXX").string();
  if (error || ::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return PrivateDirectory(fs::path(pattern), std::move(signals));
}

PrivateDirectory::PrivateDirectory(fs::path path, std::unique_ptr<host::StopSignals> signals)
    : path_(std::move(path)), signals_(std::move(signals)) {
  // An abandoned run (a second stop signal) removes the folder and the one
  // file that can be in it: the built-in module, under DOS's name for it.
  signals_->RemoveOnAbandon(path_ / "C.s");
  signals_->RemoveDirectoryOnAbandon(path_);
}

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept
    : path_(std::move(other.path_)), signals_(std::move(other.signals_)) {
  other.path_.clear();
}

PrivateDirectory::~PrivateDirectory() {
  if (path_.empty()) return;
  std::error_code error;
  fs::remove_all(path_, error);
}

}  // namespace prism::apps
