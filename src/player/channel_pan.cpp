/*
 * Turns a side setting into an 8-bit pan and the card's 4-bit position, its high nibble.
 */
#include "player/channel_pan.h"

#include "player/song_header.h"

namespace prism::player {

SidePan PanOfSide(std::uint8_t side, std::int8_t spread) {
  if ((side & kSideExplicitPan) != 0) {
    const auto n = static_cast<std::uint8_t>(side & 0x0F);
    // Times 17 maps 15 to 255 and 8 to 136.
    return {static_cast<std::uint8_t>(n * 17), n};
  }
  const int s = side <= kSideRight ? int{side} : int{kSideCentre};
  const auto sum = static_cast<std::int16_t>((s - 1) * spread + 128);
  const auto pan = static_cast<std::uint8_t>(sum & 0xFF);
  return {pan, static_cast<std::uint8_t>(pan >> 4)};
}

}  // namespace prism::player
