#pragma once
// Playing a list of files to the sound device: each file's length measured
// first (a file that fails is reported and skipped before the device
// opens), then played to its end with the live view and the keys.

#include "apps/prismplay/play_options.h"

namespace prism::prismplay {

// Returns the exit code: 0, 1 when any file failed, 128 + a stop signal.
int PlayLive(const PlayOptions& options);

}  // namespace prism::prismplay
