#pragma once
// The loader of each module format. A loader starts with ModuleType set and
// the module's first 1,084 bytes in the HeaderBuffer, builds the song model,
// resets the card and uploads the samples, and reports through the
// session's result.

#include <cstdint>

#include "player/module_file.h"

namespace prism::player {

using FormatLoader = void (*)(LoadSession& session);

// The loader for a ModuleType, or nothing when this build has none for it.
FormatLoader FormatLoaderFor(std::uint8_t module_type);

}  // namespace prism::player
