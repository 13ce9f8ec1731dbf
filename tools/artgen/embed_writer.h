#pragma once
// Writes the blocks into the build tree: each block as a binary file, a
// header with the layout as constants, and a source file with the blocks'
// bytes as arrays, which the build compiles into the program.

#include <filesystem>

#include "builtin_blocks.h"

namespace prism::artgen {

inline constexpr const char* kLayoutHeaderName = "builtin_blocks_layout.h";
inline constexpr const char* kBlocksSourceName = "builtin_blocks_data.cpp";

// The header goes to <directory>/include/artgen/. False if a file cannot be
// written.
bool WriteEmbeddedBlocks(const std::filesystem::path& directory, const BuiltinBlocks& blocks);

}  // namespace prism::artgen
