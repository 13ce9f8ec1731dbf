#pragma once
// The first megabyte of the emulated PC as one flat array, and DOS's
// allocation of the paragraphs between the program and the video memory.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "platform/types.h"
#include "platform/zeroed_memory.h"

namespace prism::platform {

inline constexpr std::uint32_t kConventionalBytes = 0x100000;  // 1 MB of real-mode address space
inline constexpr std::uint16_t kVideoSegment = 0xA000;         // DOS memory ends here

class ConventionalMemory {
 public:
  // Paragraphs from first_free_paragraph up to A000h are DOS's to hand out;
  // what lies below holds the program image.
  explicit ConventionalMemory(std::uint16_t first_free_paragraph);

  std::uint8_t* Data() { return bytes_.get(); }
  const std::uint8_t* Data() const { return bytes_.get(); }

  // Bytes [linear, linear + length) as a span, or an empty span when the range
  // leaves the megabyte.
  std::span<std::uint8_t> Range(std::uint32_t linear, std::uint32_t length);

  // DOS functions 48h, 49h and 4Ah, in paragraphs.
  struct AllocateResult {
    std::optional<std::uint16_t> segment;  // the block, when it succeeded
    std::uint16_t largest_free = 0;        // the largest free block, when it failed
  };
  AllocateResult Allocate(std::uint16_t paragraphs);
  bool Free(std::uint16_t segment);
  AllocateResult Resize(std::uint16_t segment, std::uint16_t paragraphs);
  // Paragraphs of the block that starts at segment, 0 when there is none.
  std::uint16_t BlockParagraphs(std::uint16_t segment) const;
  std::uint32_t FreeParagraphs() const;

 private:
  std::uint16_t LargestFree() const;

  ZeroedArray<std::uint8_t> bytes_;
  std::uint16_t first_free_;
  std::map<std::uint16_t, std::uint16_t> blocks_;  // segment -> paragraphs in use
};

}  // namespace prism::platform
