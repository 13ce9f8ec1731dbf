#pragma once
// One tick of the song: a row tick on every speed-th tick, an effect tick on
// the others. Runs in interrupt context.

namespace prism::player {

void TickProcessing();
void EffectTick();

}  // namespace prism::player
