#pragma once
// The two blocks that hold a loaded song: the PatternBlock (packed rows) and
// the InstrumentBlock (instrument and sample records). On the real machine
// they were DOS blocks that had to stay below the scratch buffer at 9000h;
// here they are host memory, and "not enough memory" (load result 3) is a
// bound on the two together that a program can set.

#include <cstdint>
#include <span>
#include <vector>

namespace prism::player {

inline constexpr std::uint64_t kDefaultSongDataLimit = 16ull * 1024 * 1024;

// Bytes the PatternBlock and the InstrumentBlock may hold together.
void SetSongDataLimit(std::uint64_t bytes);
std::uint64_t SongDataLimit();

class StoreBlock {
 public:
  // Taking the block starts it empty; the data written before is gone.
  void Take();
  // Appends at the store position. False, and nothing written, when the song's
  // data would pass the limit or the block is not held.
  [[nodiscard]] bool Append(std::span<const std::uint8_t> data);
  // Shrinks the block to the bytes used, rounded up to 16 as DOS paragraphs
  // were; the padding is zero.
  void Shrink();
  void Release();

  bool held() const { return held_; }
  // Changes with every Take, Append, Shrink and Release: whatever was
  // worked out from the bytes of another version no longer holds.
  std::uint32_t version() const { return version_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool held_ = false;
  std::uint32_t version_ = 0;
};

extern StoreBlock PatternBlock;
extern StoreBlock InstrumentBlock;

}  // namespace prism::player
