#pragma once
// A far address in conventional memory as the display routines take it: the
// 64 KB block and a 16-bit offset into it. Offsets formed from it wrap inside
// the block, as a real-mode offset register does. A block alone names its
// offset 0, which is how a ChunkyBuffer is passed.

#include <cstdint>

#include "platform/segment.h"

namespace prism::display {

struct FarAddress {
  FarAddress(platform::Segment& block, std::uint16_t start = 0) : segment(&block), offset(start) {}
  platform::Segment* segment;
  std::uint16_t offset;
};

struct ConstFarAddress {
  ConstFarAddress(const platform::Segment& block, std::uint16_t start = 0) : segment(&block), offset(start) {}
  ConstFarAddress(FarAddress address) : segment(address.segment), offset(address.offset) {}
  const platform::Segment* segment;
  std::uint16_t offset;
};

}  // namespace prism::display
