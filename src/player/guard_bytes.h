#pragma once
// The card interpolates each sample point with the one after it, so the byte
// (or two) behind a sample's data must be what playback reaches next: the
// loop start for a looping sample, else a repeat of the last point.

namespace prism::player {

// For every placed sample of every instrument, after a successful load.
void WriteGuardBytes();

}  // namespace prism::player
