/*
 * Converts counts of player interrupts to seconds, with a rate of 0 giving 0 rather than a
 * division by zero.
 */
#include "apps/prismplay/play_clock.h"

#include "platform/types.h"
#include "player/player.h"
#include "player/player_state.h"

namespace prism::prismplay {

double InterruptSeconds(std::uint32_t interrupts, std::uint16_t interrupt_rate) {
  if (interrupt_rate == 0) return 0.0;
  if (interrupt_rate == player::kPcTimerRate) {
    // The count becomes a double before the multiplication, so a long run cannot overflow 32 bits.
    return static_cast<double>(interrupts) * player::kPlayerTimerDivisor / platform::kPitInputHz;
  }
  return static_cast<double>(interrupts) / interrupt_rate;
}

double PlaySeconds() { return InterruptSeconds(player::GetInterruptCount(), player::GetInterruptRate()); }

double PlaySecondsBetweenInterrupts() {
  return InterruptSeconds(player::Player.InterruptCount, player::Player.InterruptRate);
}

}  // namespace prism::prismplay
