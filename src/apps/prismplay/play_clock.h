#pragma once
// Play time: the player's own interrupts, which stand still while it is
// paused, counted at the timer's true rate. The PC timer's divisor of 1,193
// gives 1,000.15 interrupts a second, not 1,000: dividing by the nominal rate
// drifts 45 ms over five minutes. The card's timer runs at exactly 1,250.

#include <cstdint>

namespace prism::prismplay {

// Seconds that `interrupts` take at the nominal rate `interrupt_rate`.
double InterruptSeconds(std::uint32_t interrupts, std::uint16_t interrupt_rate);
// The player's play time now.
double PlaySeconds();
// The same for code that runs under the machine's lock between interrupts
// (a stop condition of AdvanceTo): the counters read directly, without the
// interrupts switched off around the read, which the lock already keeps out.
double PlaySecondsBetweenInterrupts();

}  // namespace prism::prismplay
