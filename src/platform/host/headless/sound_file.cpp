#include "platform/host/headless/sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace prism::host {

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const char* ending) {
  const std::size_t size = std::strlen(ending);
  return text.size() >= size && text.compare(text.size() - size, size, ending) == 0;
}

// A WAV's RIFF sizes are 32-bit.
constexpr std::uint64_t kWavMostBytes = 0xFFFF'FFFFull;

// The page of the kernel's file cache.
constexpr std::uint32_t kPageBytes = 4096;

}  // namespace

const char* const kSoundFormatEndings = ".wav, .24.wav, .float.wav, .flac, .24.flac, .ogg";

std::optional<SoundFormat> SoundFormatFor(const fs::path& path) {
  std::string name = path.filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (EndsWith(name, ".24.wav")) return SoundFormat{SF_FORMAT_WAV | SF_FORMAT_PCM_24, "WAV 24-bit", 6, kWavMostBytes};
  if (EndsWith(name, ".float.wav")) {
    return SoundFormat{SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV 32-bit float", 8, kWavMostBytes};
  }
  if (EndsWith(name, ".wav")) return SoundFormat{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV 16-bit", 4, kWavMostBytes};
  if (EndsWith(name, ".24.flac")) return SoundFormat{SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC 24-bit", 0, 0};
  if (EndsWith(name, ".flac")) return SoundFormat{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "FLAC 16-bit", 0, 0};
  if (EndsWith(name, ".ogg") || EndsWith(name, ".oga")) {
    return SoundFormat{SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis", 0, 0};
  }
  return std::nullopt;
}

namespace {

// libsndfile words a system error "System error : <strerror>."; the reason
// alone reads better after the file's name.
std::string Reason(const char* sndfile_message) {
  std::string text = sndfile_message;
  constexpr std::string_view kPrefix = "System error : ";
  if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
  if (text.starts_with("Error : ")) text.erase(0, 8);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

SoundFile::~SoundFile() { Abandon(); }

void SoundFile::Fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
  Abandon();
}

bool SoundFile::Open(const fs::path& target, const SoundFormat& format, std::uint32_t rate_hz, bool replace) {
  target_ = target;
  replace_ = replace;
  frames_ = 0;
  error_.clear();
  gathered_.clear();
  // Room for a gathering and the step that completes it.
  gathered_.reserve(kGatherFrames * 2 * 2);
  struct stat existing {};
  const bool is_special = ::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
                          !S_ISDIR(existing.st_mode);
  int fd = -1;
  if (is_special) {
    // Renaming over a device or a pipe would replace the node itself.
    fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Appended piece by piece: GCC 12 reports a false overlap in the
    // concatenation "." + name when it inlines it (-Wrestrict).
    std::string name = ".";
    name += target.filename().string();
    name += ".part-XXXXXX";
    std::string pattern = (folder / name).string();
    fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      temporary_ = pattern;
      // mkstemp's 0600 would outlive the rename; a new file gets the usual mode.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
  }
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate_hz);
  info.channels = 2;
  info.format = format.sndfile_format;
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (file_ == nullptr) {
    const std::string reason = Reason(sf_strerror(nullptr));
    ::close(fd);
    Fail(reason);
    return false;
  }
  fd_ = fd;
  frame_bytes_ = format.stereo_frame_bytes;
  return true;
}

bool SoundFile::Write(const std::int16_t* frames, std::size_t frame_count) {
  if (file_ == nullptr) return false;
  frames_ += frame_count;
  if (frame_count < kGatherFrames) {
    gathered_.insert(gathered_.end(), frames, frames + frame_count * 2);
    return gathered_.size() < kGatherFrames * 2 || WriteGathered();
  }
  // The frames waiting from before go first, with as many new ones as
  // complete the page they end in; then the new ones up to the last page
  // boundary as they are; the few after it wait.
  const PagePlace place = WhereInPage();
  const std::size_t page_frames = place.page_frames;
  const std::size_t lead = std::min(frame_count, place.to_boundary);
  if (!gathered_.empty()) {
    gathered_.insert(gathered_.end(), frames, frames + lead * 2);
    if (!WriteGathered()) return false;
  } else if (lead != 0 && !WriteNow(frames, lead)) {
    return false;
  }
  frames += lead * 2;
  frame_count -= lead;
  const std::size_t whole = page_frames != 0 ? frame_count - frame_count % page_frames : frame_count;
  if (!WriteNow(frames, whole)) return false;
  gathered_.assign(frames + whole * 2, frames + frame_count * 2);
  return true;
}

SoundFile::PagePlace SoundFile::WhereInPage() const {
  if (frame_bytes_ == 0 || kPageBytes % frame_bytes_ != 0) return {};
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  // A pipe has no place; frames that start off a frame's boundary in the
  // page never meet its end.
  if (at < 0 || at % frame_bytes_ != 0) return {};
  const std::size_t page_frames = kPageBytes / frame_bytes_;
  const std::size_t in_page = static_cast<std::size_t>(at % kPageBytes) / frame_bytes_ + gathered_.size() / 2;
  return {page_frames, (page_frames - in_page % page_frames) % page_frames};
}

bool SoundFile::WriteGathered() {
  const std::size_t frame_count = gathered_.size() / 2;
  if (frame_count == 0) return true;
  const bool written = WriteNow(gathered_.data(), frame_count);
  gathered_.clear();
  return written;
}

bool SoundFile::WriteNow(const std::int16_t* frames, std::size_t frame_count) {
  errno = 0;
  const sf_count_t written = sf_writef_short(file_, frames, static_cast<sf_count_t>(frame_count));
  if (written != static_cast<sf_count_t>(frame_count)) {
    const int system_error = errno;
    Fail(system_error != 0 ? std::strerror(system_error) : Reason(sf_strerror(file_)));
    return false;
  }
  return true;
}

bool SoundFile::Commit() {
  if (file_ == nullptr) return false;
  if (!WriteGathered()) return false;
  sf_write_sync(file_);
  errno = 0;
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0) {
    const int system_error = errno;
    Fail(system_error != 0 ? std::strerror(system_error) : Reason(sf_error_number(closed)));
    return false;
  }
  if (temporary_.empty()) return true;
  // Without --force a file that appeared at the target meanwhile stays.
  const int renamed = replace_ ? ::rename(temporary_.c_str(), target_.c_str())
                               : ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                                             RENAME_NOREPLACE);
  if (renamed != 0) {
    Fail(errno == EEXIST ? "it exists already (--force replaces it)" : std::strerror(errno));
    return false;
  }
  temporary_.clear();
  return true;
}

void SoundFile::Abandon() {
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace prism::host
