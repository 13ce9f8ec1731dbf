#pragma once
// --wav and --rows: the module played in virtual time, as fast as the
// machine runs, into a WAV file and/or a list of the rows started.

#include "apps/prismplay/play_options.h"

namespace prism::prismplay {

// Returns the exit code.
int RenderInVirtualTime(const PlayOptions& options);

}  // namespace prism::prismplay
