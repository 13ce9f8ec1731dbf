#pragma once
// The XM loader: the header and order list; every pattern converted from
// its packed notes; the card reset; then each instrument with its key map,
// envelopes, auto-vibrato and fade-out, its sample headers, a place in a
// card bank for every sample (16-bit data that fits no bank is kept as
// 8-bit), and the delta-coded sample data read, decoded and uploaded in
// 64 KB pieces.
//
// Beyond what the original checked, everything read from the file is
// bounded before use: more than 32 channels, a song length above 256, more
// than 256 patterns, more than 128 instruments or more than 16 samples in
// an instrument give result 4; a pattern, instrument or sample header whose
// size leaves out its fixed fields gives result 2, and of a longer one only
// the known fields are read and the rest is skipped; a restart position at
// or past the song length becomes 0; envelope point counts are clamped to
// 12 and default volumes to 64; notes 98 and up are no note; a pattern's
// notes are read only within its packed data; 16-bit lengths and loop
// points are made even, and a loop that starts at or past the end of the
// data is turned off; the first failed read stops the load.

#include "player/module_file.h"

namespace prism::player {

void LoadXm(LoadSession& session);

}  // namespace prism::player
