#pragma once
// Moving through an XM file by the sizes its headers declare. A header may
// be longer than the fields the loader knows; the rest is passed over by
// seeking. A DOS seek past the end of the file succeeds, so each move
// first reads the byte just before its target: a size that points past
// the end of the file fails the load (result 2) where it is used, even when
// nothing is read after it.

#include <cstdint>

#include "player/module_file.h"

namespace prism::player {

// To module position `position` (64-bit, so that header sizes added up
// cannot wrap); false, with result 2 recorded, when the file does not
// reach it or it does not fit a 32-bit seek.
bool MoveToModulePosition(LoadSession& session, std::uint64_t position);

}  // namespace prism::player
