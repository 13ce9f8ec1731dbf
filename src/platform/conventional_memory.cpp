/*
 * Holds the emulated megabyte and hands out its paragraphs below A000h. The map blocks_ records
 * only blocks in use, sorted by segment; free space is whatever lies between them, so freeing a
 * block joins the gaps around it with no further work. The gap arithmetic is unsigned and relies
 * on blocks not overlapping.
 */
#include "platform/conventional_memory.h"

#include <algorithm>
#include <memory>

namespace prism::platform {

ConventionalMemory::ConventionalMemory(std::uint16_t first_free_paragraph)
    : bytes_(MakeZeroedArray<std::uint8_t>(kConventionalBytes)), first_free_(first_free_paragraph) {
}

std::span<std::uint8_t> ConventionalMemory::Range(std::uint32_t linear, std::uint32_t length) {
  // Subtracting first keeps linear + length from overflowing: FFFFFh with length 2 has room for 1
  // and gives an empty span.
  if (linear > kConventionalBytes || length > kConventionalBytes - linear) return {};
  return {bytes_.get() + linear, length};
}

std::uint16_t ConventionalMemory::LargestFree() const {
  std::uint32_t largest = 0;
  std::uint32_t cursor = first_free_;
  for (const auto& [segment, paragraphs] : blocks_) {
    largest = std::max(largest, std::uint32_t{segment} - cursor);
    cursor = std::uint32_t{segment} + paragraphs;
  }
  largest = std::max(largest, std::uint32_t{kVideoSegment} - cursor);
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
}

ConventionalMemory::AllocateResult ConventionalMemory::Allocate(std::uint16_t paragraphs) {
  // First fit, as DOS's default strategy.
  std::uint32_t cursor = first_free_;
  auto fits_before = [&](std::uint32_t limit) { return limit - cursor >= paragraphs; };
  for (const auto& [segment, size] : blocks_) {
    if (fits_before(segment)) break;
    cursor = std::uint32_t{segment} + size;
  }
  // The gap ends at the next block or at A000h. With first_free_ at 1000h and a block of 400h at
  // 1800h, a request for 900h skips the 800h gap and lands at 1C00h.
  const std::uint32_t next = [&] {
    auto it = blocks_.lower_bound(static_cast<std::uint16_t>(cursor));
    return it == blocks_.end() ? std::uint32_t{kVideoSegment} : std::uint32_t{it->first};
  }();
  if (paragraphs == 0 || next - cursor < paragraphs) return {std::nullopt, LargestFree()};
  const auto segment = static_cast<std::uint16_t>(cursor);
  blocks_[segment] = paragraphs;
  return {segment, 0};
}

bool ConventionalMemory::Free(std::uint16_t segment) { return blocks_.erase(segment) == 1; }

ConventionalMemory::AllocateResult ConventionalMemory::Resize(std::uint16_t segment, std::uint16_t paragraphs) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end()) return {std::nullopt, 0};
  auto next = std::next(it);
  const std::uint32_t limit = next == blocks_.end() ? std::uint32_t{kVideoSegment} : std::uint32_t{next->first};
  if (std::uint32_t{segment} + paragraphs > limit) {
    // The size reported counts from the block's own start: at 2000h with a neighbour at 3000h,
    // asking for 1800h fails and reports 1000h.
    return {std::nullopt, static_cast<std::uint16_t>(limit - segment)};
  }
  it->second = paragraphs;
  return {segment, 0};
}

std::uint16_t ConventionalMemory::BlockParagraphs(std::uint16_t segment) const {
  auto it = blocks_.find(segment);
  return it == blocks_.end() ? 0 : it->second;
}

std::uint32_t ConventionalMemory::FreeParagraphs() const {
  std::uint32_t used = 0;
  for (const auto& [segment, paragraphs] : blocks_) used += paragraphs;
  // This sums every gap, so a single allocation of this size can still fail.
  return std::uint32_t{kVideoSegment} - first_free_ - used;
}

}  // namespace prism::platform
