#pragma once
// The player's interrupt handler, installed on interrupt 8 (the PC timer at
// 1,000 interrupts a second) or on the GF1 interrupt's vector (the card's
// timer 1 at 1,250).

namespace prism::player {

void TickInterrupt();

}  // namespace prism::player
