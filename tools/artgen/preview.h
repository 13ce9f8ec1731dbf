#pragma once
// The preview folder: PNG pictures of every generated piece, shown in the
// screen's proportions, so that a person can look at what the build embeds.

#include <filesystem>

#include "builtin_blocks.h"

namespace prism::artgen {

// False if a file cannot be written.
bool WritePreviews(const std::filesystem::path& directory, const BuiltinBlocks& blocks);

}  // namespace prism::artgen
