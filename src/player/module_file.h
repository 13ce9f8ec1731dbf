#pragma once
// Reading a module file: every position is taken relative to the module's
// start offset inside the file, and every failure is recorded as a
// LoadResult in the session instead of being returned, so the loaders test
// the result where it matters.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace prism::player {

enum LoadResult : std::uint8_t {
  kLoaded = 0,
  kCannotOpen = 1,
  kReadFailed = 2,  // a read or seek failed, or a read returned fewer bytes than asked
  kOutOfMemory = 3,
  kUnknownFormat = 4,
  kXmVersionTooOld = 5,
};

inline constexpr std::uint16_t kHeaderBufferBytes = 1'084;
// DOS names are passed on as zero-terminated strings of at most 255 characters.
inline constexpr std::size_t kMaxFileNameChars = 255;

class ModuleFile {
 public:
  ModuleFile() = default;
  ~ModuleFile();
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  bool Open(std::string_view name, std::uint32_t start_offset);
  void Close();
  bool is_open() const { return handle_.has_value(); }
  std::uint32_t start_offset() const { return start_offset_; }

  // To start offset + position; false when that fails or does not fit DOS's
  // signed 32-bit seek.
  bool Seek(std::uint32_t module_position);
  // Fills the whole destination. What could not be read is zero-filled, so
  // that a short read never leaves bytes of an earlier read behind; false
  // when the read failed or came short.
  bool Read(std::span<std::uint8_t> destination);
  // Reads what the file has, up to the destination's size, and zero-fills
  // the rest: the count read, nothing when the read itself failed.
  std::optional<std::size_t> ReadAvailable(std::span<std::uint8_t> destination);
  // The position in the file (not in the module), as DOS reports it.
  std::optional<std::uint32_t> FilePosition();

 private:
  std::optional<std::uint16_t> handle_;
  std::uint32_t start_offset_ = 0;
};

// One load in progress: the file, the header buffer, the upload path and the
// result so far.
struct LoadSession {
  ModuleFile file;
  // First the module's first 1,084 bytes; the loaders read later header
  // pieces into it.
  std::array<std::uint8_t, kHeaderBufferBytes> HeaderBuffer{};
  // How many of those first bytes the file had: fewer than 1,084 for a short
  // module. Bytes past them are zero and were never read.
  std::size_t header_bytes = 0;
  bool dma_upload = false;
  std::uint8_t result = kLoaded;

  bool ok() const { return result == kLoaded; }
  // Only the first failure counts: a load stops at it, and a later test
  // (such as "unknown format") cannot replace it.
  void Fail(std::uint8_t code) {
    if (result == kLoaded) result = code;
  }
  // File helpers that record result 2.
  bool Seek(std::uint32_t module_position);
  bool Read(std::span<std::uint8_t> destination);
  // Reads into the HeaderBuffer from its start; false (result 4) when more
  // is asked than it holds.
  bool ReadHeader(std::uint32_t count);
  // Adds the file position reached to ModuleSize, which started at minus the
  // start offset: the module's size in the file so far.
  void MeasureModuleSize();
};

}  // namespace prism::player
