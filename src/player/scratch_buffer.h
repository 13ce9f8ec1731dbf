#pragma once
// The 64 KB of conventional memory that the loaders read packed patterns and
// sample data into, and that DMA uploads take their data from. A DMA
// controller cannot cross a 64 KB page of physical memory, so the buffer is
// a 64 KB-aligned window (9000h on the original's machine): the load takes
// the largest free DOS block for its duration, as the original's loaders
// did, and uses the highest aligned window inside it.

#include <cstdint>
#include <span>

#include "platform/types.h"

namespace prism::player {

inline constexpr std::uint32_t kScratchBytes = 65'536;

class ScratchMemory {
 public:
  // False when no free block holds an aligned 64 KB window (load result 3).
  [[nodiscard]] bool Take();
  void Release();
  ~ScratchMemory();

  bool held() const { return held_; }
  // Empty while not held.
  std::span<std::uint8_t> bytes() const;
  platform::FarPointer Far() const { return {window_segment_, 0}; }
  std::uint32_t physical_address() const { return std::uint32_t{window_segment_} << 4; }

 private:
  bool held_ = false;
  std::uint16_t block_segment_ = 0;
  std::uint16_t window_segment_ = 0;
  std::uint32_t generation_ = 0;
};

extern ScratchMemory ScratchBuffer;

}  // namespace prism::player
