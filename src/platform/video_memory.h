#pragma once
// Video memory at segment A000h for the drawing code: stores go through the
// VGA's map mask exactly as on the card, at the cost of a store per enabled
// plane. The foreground alone touches video memory, so no lock is taken.

#include <cstdint>

#include "platform/machine.h"

namespace prism::platform {

inline constexpr std::uint16_t kVideoMemorySegment = 0xA000;

inline Vga& VideoCard() { return TheMachine().Video(); }

// Offset into the A000h window of a far address in video memory; the window
// is 64 KB, so the offset wraps.
inline std::uint16_t VideoOffset(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint16_t>(((segment - kVideoMemorySegment) << 4) + offset);
}

}  // namespace prism::platform
