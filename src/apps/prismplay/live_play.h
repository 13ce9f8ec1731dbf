#pragma once
// Playing to the sound device with a live status line and keys.

#include "apps/prismplay/play_options.h"

namespace prism::prismplay {

// Returns the exit code.
int PlayLive(const PlayOptions& options);

}  // namespace prism::prismplay
