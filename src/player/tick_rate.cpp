#include "player/tick_rate.h"

#include "platform/types.h"
#include "player/player_state.h"
#include "player/song_header.h"

namespace prism::player {

std::uint32_t TicksPerSecond(std::uint8_t tempo, bool s3m_rule) {
  return s3m_rule ? (std::uint32_t{tempo} * 2) / 5 : (std::uint32_t{tempo} * 64) / 159;
}

std::uint32_t TickStepFor(std::uint32_t ticks_per_second, std::uint16_t interrupt_rate) {
  if (interrupt_rate == 0) return 0;
  const std::uint32_t scaled = ticks_per_second << 16;
  const std::uint32_t high = scaled / interrupt_rate;
  const std::uint32_t low = ((scaled % interrupt_rate) << 16) / interrupt_rate;
  // The high word keeps its low 16 bits, as a 16-bit register would.
  return ((high & 0xFFFF) << 16) | (low & 0xFFFF);
}

std::uint32_t ExactTickStepFor(std::uint8_t tempo, std::uint16_t interrupt_rate) {
  if (interrupt_rate == 0) return 0;
  // tempo x 2 / 5 x 2^32 / true rate, as one fraction in 64 bits: at most
  // 255 x 2 x 2^32 x 1,193, about 2.6 x 10^15.
  std::uint64_t numerator = std::uint64_t{tempo} * 2 << 32;
  std::uint64_t denominator = 5 * std::uint64_t{interrupt_rate};
  if (interrupt_rate == kPcTimerRate) {
    numerator *= kPlayerTimerDivisor;
    denominator = 5 * std::uint64_t{platform::kPitInputHz};
  }
  return static_cast<std::uint32_t>((numerator + denominator / 2) / denominator);
}

void ApplyTempo(std::uint8_t tempo) {
  Player.Tempo = tempo;
  Player.TickStep = Player.ExactTempo != 0
                        ? ExactTickStepFor(tempo, Player.InterruptRate)
                        : TickStepFor(TicksPerSecond(tempo, Song.S3mTempoRule == 1), Player.InterruptRate);
}

}  // namespace prism::player
