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

// Tempo := tempo and TickStep recomputed for the song's tempo rule.
void ApplyTempo(std::uint8_t tempo);

}  // namespace prism::player
