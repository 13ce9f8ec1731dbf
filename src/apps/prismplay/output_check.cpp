/*
 * Judges an output path and the length of a render by asking the file system alone, creating and
 * changing nothing. CheckOutputFile looks at the target first, then at its folder; OutputFormat
 * relies on that check having passed, and CheckOutputLength takes the format it is to hold. A
 * problem comes back as text for the caller to print after the file's name.
 */
#include "apps/prismplay/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace prism::prismplay {

namespace fs = std::filesystem;

namespace {

// Room for the header and the chunks libsndfile puts before the sound.
constexpr std::uint64_t kHeaderRoomBytes = 4096;

}  // namespace

std::optional<std::string> CheckOutputFile(const std::string& out, const std::vector<std::string>& inputs,
                                           bool force) {
  const fs::path path(out);
  const bool known_ending = host::SoundFormatFor(path).has_value();
  const std::string unknown_ending = std::string("no sound format has this ending; use one of ") +
                                     host::kSoundFormatEndings;
  struct stat target {};
  if (::stat(out.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) return std::string(std::strerror(EISDIR));
    // Device and inode are compared rather than names, so a link to the module or another spelling
    // of its path is caught too. This stands before the --force test, so --force cannot replace an
    // input.
    for (const std::string& input : inputs) {
      struct stat module {};
      if (::stat(input.c_str(), &module) == 0 && module.st_dev == target.st_dev && module.st_ino == target.st_ino) {
        return "it is the module " + input + " itself; it stays as it is";
      }
    }
    // Devices and pipes are written as they are, never replaced.
    if (S_ISREG(target.st_mode) && !known_ending) return unknown_ending;
    if (S_ISREG(target.st_mode) && !force) return std::string("it exists already (--force replaces it)");
    if (!S_ISREG(target.st_mode)) {
      if (::access(out.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
      return std::nullopt;
    }
  } else if (errno != ENOENT) {
    // A target that does not exist yet goes on to the folder checks below; other errors, such as a
    // path component that is not a directory, end here.
    return std::string(std::strerror(errno));
  }
  if (!known_ending) return unknown_ending;
  // A bare name like song.wav has no parent path, so the current folder is checked.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  struct stat directory {};
  if (::stat(folder.c_str(), &directory) != 0) {
    return "its folder " + folder.string() + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(directory.st_mode)) return "its folder " + folder.string() + ": " + std::strerror(ENOTDIR);
  // The file is written beside the target, under a temporary name.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "its folder " + folder.string() + ": " + std::strerror(errno);
  return std::nullopt;
}

host::SoundFormat OutputFormat(const std::string& out) {
  if (auto format = host::SoundFormatFor(out)) return *format;
  // A device or pipe without an ending (/dev/null, /dev/stdout) takes WAV.
  return *host::SoundFormatFor("out.wav");
}

std::optional<std::string> CheckOutputLength(const host::SoundFormat& format, double seconds,
                                             std::uint32_t rate_hz) {
  if (format.most_bytes == 0) return std::nullopt;
  // Ten seconds at 44,100 Hz in 4-byte frames come to 441,000 x 4 + 4,096 = 1,768,096 bytes. A
  // most_bytes of 0 means no limit and has returned above.
  const double bytes = std::ceil(seconds * rate_hz) * format.stereo_frame_bytes + kHeaderRoomBytes;
  if (bytes <= static_cast<double>(format.most_bytes)) return std::nullopt;
  const double most_seconds =
      static_cast<double>(format.most_bytes - kHeaderRoomBytes) / format.stereo_frame_bytes / rate_hz;
  char text[200];
  std::snprintf(text, sizeof text,
                "%s holds at most 4 GB, %.0f s at %u Hz; %.0f s would take %.1f GB (use .flac or fewer seconds)",
                format.description, std::floor(most_seconds), rate_hz, seconds, bytes / 1e9);
  return std::string(text);
}

}  // namespace prism::prismplay
