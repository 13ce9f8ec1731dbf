#pragma once
// The run's private temporary folder: DOS's current directory of the
// emulated machine, where the built-in module is written and deleted. It is
// removed on every way out, an interrupt from the terminal included.

#include <filesystem>
#include <optional>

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
  explicit PrivateDirectory(std::filesystem::path path);
  std::filesystem::path path_;
};

}  // namespace prism::apps
