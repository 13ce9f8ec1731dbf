/*
 * Checks a path before work starts, then carries the finished work into it by way of a temporary
 * file in the same folder. CheckOutputTarget only looks and creates nothing; Begin makes the file,
 * the caller writes to path(), and Commit gives it the target's name. The object owns the
 * temporary file as long as temporary_ is non-empty and in_place_ is false. Moves and Commit
 * therefore clear temporary_ to hand over or end that ownership, and the destructor removes what
 * is still held.
 */
#include "platform/host/output_target.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace prism::host {

namespace fs = std::filesystem;

namespace {

// A bare name such as show.mp4 has an empty parent path, which stat and access would refuse, so it
// becomes the current folder.
fs::path FolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

std::string Reason(int error_number) { return std::strerror(error_number); }

}  // namespace

std::optional<std::string> CheckOutputTarget(const fs::path& target, const OutputPolicy& policy) {
  const std::string name = target.string();
  if (target.empty() || target.filename().empty()) return "cannot write '" + name + "': it names no file";
  const fs::path folder = FolderOf(target);
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0) {
    return "cannot write " + name + ": its folder " + folder.string() + ": " + Reason(errno);
  }
  if (!S_ISDIR(folder_status.st_mode)) return "cannot write " + name + ": " + folder.string() + " is not a folder";
  // The temporary file is made beside the target, so the folder must take
  // new files.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "cannot write " + name + ": its folder " + folder.string() + ": " + Reason(errno);
  }
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return "cannot write " + name + ": it is a directory";
    // Compared by the file itself and not by spelling, so a link or another path to an input is
    // caught. An input that cannot be examined counts as different.
    for (const fs::path& input : policy.inputs) {
      std::error_code error;
      if (fs::equivalent(input, target, error)) return "cannot write " + name + ": it is the input " + input.string();
    }
    // Devices and pipes pass here even without replace, since Begin has them written directly.
    if (!policy.replace && S_ISREG(status.st_mode)) return "will not replace " + name + ": it exists (--force replaces it)";
  } else if (errno != ENOENT) {
    return "cannot write " + name + ": " + Reason(errno);
  } else if (::lstat(target.c_str(), &status) == 0) {
    // A dangling link: writing would create a file wherever it points.
    return "cannot write " + name + ": it is a link to nothing";
  }
  return std::nullopt;
}

std::optional<PendingOutput> PendingOutput::Begin(const fs::path& target, bool replace, std::string& error) {
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return PendingOutput(target, target, replace, true);
  }
  const std::string extension = target.extension().string();
  // For out/show.mp4 the pattern is out/.show.partial-XXXXXX.mp4; mkstemps fills in the six X and
  // needs the suffix length, here 4, to find them.
  std::string name = ".";
  name += target.stem().string();
  name += ".partial-XXXXXX";
  name += extension;
  std::string pattern = (FolderOf(target) / name).string();
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
  if (fd < 0) {
    error = "cannot write beside " + target.string() + ": " + Reason(errno);
    return std::nullopt;
  }
  // mkstemps makes the file private; the finished output gets the mode a
  // new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return PendingOutput(target, fs::path(pattern), replace, false);
}

PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      replace_(other.replace_),
      in_place_(other.in_place_) {
  // A moved-from path may keep any value, so it is cleared here; otherwise both objects could
  // unlink the same file.
  other.temporary_.clear();
}

PendingOutput& PendingOutput::operator=(PendingOutput&& other) noexcept {
  // Without this, self-assignment would delete the file the object still holds.
  if (this == &other) return *this;
  if (!temporary_.empty() && !in_place_) ::unlink(temporary_.c_str());
  target_ = std::move(other.target_);
  temporary_ = std::move(other.temporary_);
  replace_ = other.replace_;
  in_place_ = other.in_place_;
  other.temporary_.clear();
  return *this;
}

PendingOutput::~PendingOutput() {
  if (!temporary_.empty() && !in_place_) ::unlink(temporary_.c_str());
}

bool PendingOutput::Commit(std::string& error) {
  if (temporary_.empty()) {
    error = "cannot write " + target_.string() + ": nothing was written";
    return false;
  }
  if (in_place_) {
    // Clearing ends the job: a second Commit then reports that nothing was written.
    temporary_.clear();
    return true;
  }
  int result;
  if (replace_) {
    // A directory put there meanwhile is refused by rename itself.
    result = ::rename(temporary_.c_str(), target_.c_str());
  } else {
    // Fails where the target exists: a file that appeared since the check
    // is kept, never replaced. File systems without the flag take a hard
    // link, which fails the same way.
    result = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      result = ::link(temporary_.c_str(), target_.c_str());
      if (result == 0) ::unlink(temporary_.c_str());
    }
  }
  if (result != 0) {
    // Saved first, because building the message and unlinking may change errno.
    const int saved = errno;
    error = saved == EEXIST ? "will not replace " + target_.string() + ": it appeared while the output was made"
                            : "cannot write " + target_.string() + ": " + Reason(saved);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace prism::host
