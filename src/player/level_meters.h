#pragma once
// The level meters that the scenes follow: each falls by 1 every 16
// interrupts, and a note's trigger flag lasts 96 interrupts at most. Runs in
// interrupt context.

namespace prism::player {

void AgeLevelMeters();

}  // namespace prism::player
