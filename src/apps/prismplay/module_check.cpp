/*
 * Goes from the cheapest test to the dearest: the path's links and type, then opening, then the
 * first bytes given to format detection. The first test that fails supplies the reason, and no
 * result means the file may be loaded.
 */
#include "apps/prismplay/module_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "player/format_detection.h"

namespace prism::prismplay {

namespace {

// The bytes that format detection looks at.
constexpr std::size_t kHeaderBytes = 1'084;

}  // namespace

std::optional<std::string> CheckModuleFile(const std::string& path) {
  struct stat link {};
  // lstat looks at the link itself, so it succeeds on a dangling one, and stat's ENOENT below can
  // then be told from a missing file.
  if (::lstat(path.c_str(), &link) != 0) return std::string(std::strerror(errno));
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    const int error = errno;
    if (S_ISLNK(link.st_mode) && error == ENOENT) return std::string("a dangling link (what it names does not exist)");
    return std::string(std::strerror(error));
  }
  if (S_ISDIR(target.st_mode)) return std::string(std::strerror(EISDIR));
  // Checked before opening, since opening a named pipe could block.
  if (!S_ISREG(target.st_mode)) return std::string("not a regular file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::size_t got = 0;
  // read may return fewer bytes than asked for, so it repeats until the header is full or the file
  // ends.
  while (got < header.size()) {
    const ssize_t count = ::read(fd, header.data() + got, header.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      // Saved first because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return std::string(std::strerror(error));
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  ::close(fd);
  if (got == 0) return std::string("the file is empty");
  const player::DetectedFormat format =
      player::DetectModuleFormat(std::span<const std::uint8_t>(header.data(), got));
  if (format.module_type != 0) return std::nullopt;
  if (got < header.size()) {
    return "too short to be a module (" + std::to_string(got) + " bytes, and no S3M or XM signature)";
  }
  return std::string("not a MOD, S3M or XM module");
}

}  // namespace prism::prismplay
