#pragma once
// The MOD loader: song fields and the 128-entry order table from the
// header; the 31 samples, which lie after the patterns, read and uploaded
// first; then the patterns, seven at a time, with every cell converted.
//
// Beyond what the original checked: a channel count outside 1..32 gives
// result 4; the song length is clamped to 1..128 and a restart position at
// or past it becomes 0; a sample of 65,536 bytes or more keeps 65,534 for
// playback while the rest is still read, so a file cut short inside it
// fails with result 2; a loop end is computed without a 16-bit wrap, and a
// loop that starts at or past the end of the data is turned off; default
// volumes above 64 are taken as 64; the first failed read stops the load.

#include "player/module_file.h"

namespace prism::player {

void LoadMod(LoadSession& session);

}  // namespace prism::player
