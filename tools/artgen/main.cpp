// artgen: generates the show's built-in blocks at build time.
//
//   artgen <output directory> [<preview directory>]
//
// Writes the three blocks, their layout header and the source that embeds
// them into the output directory, and PNG previews of every piece into the
// preview directory when one is named. Everything is drawn by this
// program's own code, deterministically: the same build makes the same
// bytes.

#include <cstdio>
#include <filesystem>

#include "builtin_blocks.h"
#include "embed_writer.h"
#include "music/compose.h"
#include "preview.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: artgen <output directory> [<preview directory>]\n");
    return 2;
  }
  const prism::artgen::BuiltinBlocks blocks = prism::artgen::BuildBuiltinBlocks(prism::artgen::ComposeShowModule());
  if (!prism::artgen::WriteEmbeddedBlocks(argv[1], blocks)) {
    std::fprintf(stderr, "artgen: cannot write the blocks to %s\n", argv[1]);
    return 1;
  }
  if (argc == 3 && !prism::artgen::WritePreviews(argv[2], blocks)) {
    std::fprintf(stderr, "artgen: cannot write the previews to %s\n", argv[2]);
    return 1;
  }
  return 0;
}
