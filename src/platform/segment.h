#pragma once
// A 64 KB block of conventional memory taken from the heap, addressed with
// 16-bit offsets that wrap inside it, as real-mode code addresses a segment.

#include <cstdint>
#include <span>

#include "platform/types.h"

namespace prism::platform {

inline constexpr std::uint32_t kSegmentBytes = 65'536;

class Segment {
 public:
  // Takes 4,096 paragraphs of conventional memory from DOS, zeroed. Running
  // out of memory ends the program with a heap-overflow runtime error, as the
  // original's run-time library did.
  Segment();
  ~Segment();
  Segment(Segment&& other) noexcept;
  Segment& operator=(Segment&& other) noexcept;
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  std::uint8_t& operator[](std::uint16_t offset) { return data_[offset]; }
  std::uint8_t operator[](std::uint16_t offset) const { return data_[offset]; }

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::span<std::uint8_t, kSegmentBytes> bytes() { return std::span<std::uint8_t, kSegmentBytes>(data_, kSegmentBytes); }
  std::span<const std::uint8_t, kSegmentBytes> bytes() const {
    return std::span<const std::uint8_t, kSegmentBytes>(data_, kSegmentBytes);
  }

  // The segment's real-mode name, for far addresses (XMS moves, DMA).
  std::uint16_t paragraph() const { return paragraph_; }
  FarPointer Far(std::uint16_t offset = 0) const { return {paragraph_, offset}; }

 private:
  void Release();

  std::uint8_t* data_ = nullptr;
  std::uint16_t paragraph_ = 0;
  // Which boot of the machine the memory came from: a Segment that outlives
  // its machine must not free paragraphs of the next one.
  std::uint32_t generation_ = 0;
};

// A 320 x 200 off-screen image: the first 64,000 bytes of its own Segment.
// The 1,536 bytes behind the image stay 0, so that the filters' documented
// reads just past its end read 0 and stay inside the block.
using ChunkyBuffer = Segment;
inline constexpr std::uint16_t kChunkyWidth = 320;
inline constexpr std::uint16_t kChunkyHeight = 200;
inline constexpr std::uint16_t kChunkyBytes = 64'000;

}  // namespace prism::platform
