#pragma once
// A private temporary directory (mkdtemp) that is removed with everything in
// it when the owner goes, on every way out of the scope.

#include <filesystem>
#include <optional>
#include <string_view>

namespace prism::host {

class TempDirectory {
 public:
  // A new directory named prefix-XXXXXX under the system's temporary
  // directory; nothing when it cannot be made.
  static std::optional<TempDirectory> Create(std::string_view prefix);
  ~TempDirectory();
  TempDirectory(TempDirectory&& other) noexcept;
  TempDirectory& operator=(TempDirectory&&) = delete;
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempDirectory(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace prism::host
