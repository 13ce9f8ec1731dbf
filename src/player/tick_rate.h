#pragma once
// Ticks per second from the tempo, and the 32-bit phase step that the tick
// interrupt adds at every interrupt to find them.

#include <cstdint>

namespace prism::player {

// (tempo x 2) div 5 under the S3M rule, else (tempo x 64) div 159: tempo
// 125 gives 50 under both, 137 gives 54 and 55.
std::uint32_t TicksPerSecond(std::uint8_t tempo, bool s3m_rule);

// floor(R x 2^32 / rate), formed as two 16-bit divisions as the 16-bit
// original did: tempo 125 gives 0CCCCCCCh at 1,000 interrupts a second.
std::uint32_t TickStepFor(std::uint32_t ticks_per_second, std::uint16_t interrupt_rate);

// The step for exactly tempo x 2 / 5 ticks a second, the rate other players
// keep for every format, at the timer's true rate (1,193,182 / 1,193 PC-timer
// interrupts a second, 1,250 of the card's timer), to the nearest unit:
// what the whole-number rates of the tempo rules round away.
std::uint32_t ExactTickStepFor(std::uint8_t tempo, std::uint16_t interrupt_rate);

// Tempo := tempo and TickStep recomputed for the song's tempo rule, or from
// the exact rate when the ExactTempo option is on.
void ApplyTempo(std::uint8_t tempo);

}  // namespace prism::player
