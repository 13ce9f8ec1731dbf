#pragma once
// The per-tick voice values of a channel: key-off and fade-out, the XM
// auto-vibrato and envelopes, the pan (sent to the card at once), the output
// volume and the frequency word, in both frequency modes. Called for every
// channel on every tick after the commands. Runs in interrupt context.

#include <cstdint>

#include "player/player_state.h"

namespace prism::player {

void VoiceTick(std::uint8_t channel_number);

// Sends a channel's pan position (pan / 16) to its voice.
void SendPanPosition(std::uint8_t voice, std::uint8_t position);

}  // namespace prism::player
