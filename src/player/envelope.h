#pragma once
// One tick of an XM volume or panning envelope. Runs in interrupt context.
//
// Points come from the module file, so nothing about them is trusted: point
// counts are at most 12, sustain and loop points at or beyond the count are
// not used, the point after the current one is read only when it exists, an
// envelope of fewer than two points stands at its first value, and two
// points at one position give the second point's value instead of a
// division by zero.

#include "player/player_state.h"

namespace prism::player {

void EnvelopeTick(ChannelEnvelope& envelope, bool key_released);

// The envelope's position set by the set-envelope-position command.
void SetEnvelopePosition(ChannelEnvelope& envelope, std::uint16_t position);

}  // namespace prism::player
