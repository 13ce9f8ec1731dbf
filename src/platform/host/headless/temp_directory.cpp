/*
 * Makes a uniquely named directory and gives it one owner, whose destructor deletes it.
 */
#include "platform/host/headless/temp_directory.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace prism::host {

std::optional<TempDirectory> TempDirectory::Create(std::string_view prefix) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the final name over the X's in pattern.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return TempDirectory(pattern);
}

// A moved-from path is unspecified, so clearing it keeps the source from deleting the directory.
TempDirectory::TempDirectory(TempDirectory&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempDirectory::~TempDirectory() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace prism::host
