/*
 * Reads a module that may start partway into a DOS file, so positions here count from the module's
 * first byte. ModuleFile owns the handle and reports trouble through return values; LoadSession
 * turns that trouble into the load's result, after which its Seek and Read leave the file alone. A
 * short or failed read still fills the rest of its destination with zeros.
 */
#include "player/module_file.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/dos.h"
#include "player/song_header.h"

namespace prism::player {

ModuleFile::~ModuleFile() { Close(); }

bool ModuleFile::Open(std::string_view name, std::uint32_t start_offset) {
  Close();
  // The name ends at its first zero, as the DOS call would read it.
  name = name.substr(0, name.find('\0'));
  if (name.empty() || name.size() > kMaxFileNameChars) return false;
  handle_ = platform::DosOpen(name, platform::DosOpenMode::kRead);
  start_offset_ = start_offset;
  return handle_.has_value();
}

void ModuleFile::Close() {
  if (handle_) platform::DosClose(*handle_);
  handle_.reset();
}

bool ModuleFile::Seek(std::uint32_t module_position) {
  if (!handle_) return false;
  // Summed in 64 bits: offset FFFFFFF0h plus 20h would wrap to 10h and seek to the wrong place.
  // DosSeek takes a signed 32-bit position, so larger targets are refused.
  const std::uint64_t target = std::uint64_t{start_offset_} + module_position;
  if (target > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
  return platform::DosSeek(*handle_, static_cast<std::int32_t>(target), platform::DosSeekOrigin::kStart).has_value();
}

bool ModuleFile::Read(std::span<std::uint8_t> destination) {
  const std::optional<std::size_t> got = ReadAvailable(destination);
  return got && *got == destination.size();
}

std::optional<std::size_t> ModuleFile::ReadAvailable(std::span<std::uint8_t> destination) {
  std::size_t done = 0;
  bool failed = !handle_.has_value();
  // DOS reads at most 65,535 bytes a call.
  while (!failed && done < destination.size()) {
    const std::size_t piece = std::min<std::size_t>(destination.size() - done, 0xFFFF);
    const auto got = platform::DosRead(*handle_, destination.subspan(done, piece));
    if (!got) {
      failed = true;
      break;
    }
    done += *got;
    // A short piece means the file has ended; stopping here also keeps a read of 0 bytes from
    // looping forever.
    if (*got < piece) break;
  }
  std::fill(destination.begin() + static_cast<std::ptrdiff_t>(done), destination.end(), std::uint8_t{0});
  if (failed) return std::nullopt;
  return done;
}

std::optional<std::uint32_t> ModuleFile::FilePosition() {
  if (!handle_) return std::nullopt;
  return platform::DosSeek(*handle_, 0, platform::DosSeekOrigin::kCurrent);
}

bool LoadSession::Seek(std::uint32_t module_position) {
  if (!ok()) return false;
  if (!file.Seek(module_position)) {
    Fail(kReadFailed);
    return false;
  }
  return true;
}

bool LoadSession::Read(std::span<std::uint8_t> destination) {
  if (!ok()) {
    std::fill(destination.begin(), destination.end(), std::uint8_t{0});
    return false;
  }
  if (!file.Read(destination)) {
    Fail(kReadFailed);
    return false;
  }
  return true;
}

// Reads from the current position, so a caller wanting the module's start must seek there first.
bool LoadSession::ReadHeader(std::uint32_t count) {
  if (count > HeaderBuffer.size()) {
    Fail(kUnknownFormat);
    return false;
  }
  return Read(std::span<std::uint8_t>(HeaderBuffer).first(count));
}

// Call once, with the file positioned at the module's end: for offset 1,000 and position 51,000
// the size becomes 50,000, and a second call would add the position again.
void LoadSession::MeasureModuleSize() {
  if (const auto position = file.FilePosition()) {
    // Wraps as the 32-bit sum does: ModuleSize started at minus the offset.
    Song.ModuleSize = static_cast<std::uint32_t>(Song.ModuleSize + *position);
  } else {
    Fail(kReadFailed);
  }
}

}  // namespace prism::player
