#pragma once
// The generated blocks, made once per test program: the portrait takes a
// few seconds to paint, and every art test reads the same result.

#include "builtin_blocks.h"
#include "music/compose.h"

namespace prism::artgen::testing {

inline const BuiltinBlocks& GeneratedBlocks() {
  static const BuiltinBlocks blocks = BuildBuiltinBlocks(ComposeShowModule());
  return blocks;
}

}  // namespace prism::artgen::testing
