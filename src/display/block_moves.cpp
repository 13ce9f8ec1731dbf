#include "display/block_moves.h"

#include <algorithm>
#include <cstring>

namespace prism::display {

namespace {

constexpr std::uint32_t kBlockBytes = platform::kSegmentBytes;

// A run of `bytes` from offset, split where it wraps past the block's end;
// `bytes` may exceed the block, in which case the run laps it.
template <class Piece>
void ForEachPiece(std::uint16_t offset, std::uint32_t bytes, Piece&& piece) {
  std::uint32_t at = offset;
  while (bytes > 0) {
    const std::uint32_t length = std::min(bytes, kBlockBytes - at);
    piece(at, length);
    bytes -= length;
    at = (at + length) % kBlockBytes;
  }
}

void FillBytes(FarAddress destination, std::uint32_t bytes, std::uint8_t value) {
  std::uint8_t* block = destination.segment->data();
  ForEachPiece(destination.offset, bytes,
               [&](std::uint32_t at, std::uint32_t length) { std::memset(block + at, value, length); });
}

}  // namespace

void FillWords(FarAddress destination, std::uint16_t count, std::uint8_t value) {
  FillBytes(destination, 2 * std::uint32_t{count}, value);
}

void ClearDwords(FarAddress destination, std::uint16_t count) { FillBytes(destination, 4 * std::uint32_t{count}, 0); }

void CopyDwords(ConstFarAddress source, FarAddress destination, std::uint16_t count) {
  const std::uint32_t bytes = 4 * std::uint32_t{count};
  const bool no_wrap = std::uint32_t{source.offset} + bytes <= kBlockBytes &&
                       std::uint32_t{destination.offset} + bytes <= kBlockBytes;
  // Disjoint, or the destination below the source: the ascending copy reads
  // every byte before it overwrites it, which is what a move does.
  const bool moves_alike = source.segment != destination.segment || destination.offset <= source.offset ||
                           static_cast<std::uint16_t>(destination.offset - source.offset) >= bytes;
  if (no_wrap && moves_alike) {
    std::memmove(destination.segment->data() + destination.offset, source.segment->data() + source.offset, bytes);
    return;
  }
  // Wrapping or overlapping upward: 32 bits at a time, ascending, each word
  // read before it is written, offsets wrapping inside their blocks.
  const platform::Segment& from = *source.segment;
  platform::Segment& to = *destination.segment;
  for (std::uint32_t word = 0; word < count; ++word) {
    std::uint8_t value[4];
    for (std::uint32_t k = 0; k < 4; ++k) value[k] = from[static_cast<std::uint16_t>(source.offset + 4 * word + k)];
    for (std::uint32_t k = 0; k < 4; ++k) to[static_cast<std::uint16_t>(destination.offset + 4 * word + k)] = value[k];
  }
}

void CopyDwords(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::uint16_t count) {
  const std::size_t bytes = std::min({4 * std::size_t{count}, source.size(), destination.size()});
  std::memmove(destination.data(), source.data(), bytes);
}

}  // namespace prism::display
