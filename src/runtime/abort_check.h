#pragma once
// The scenes' view of the Escape key and of the music's position.

#include <cstdint>

namespace prism::runtime {

// Leaves the show through DemoExit when Escape is down; returns at once
// otherwise. Scenes call it at the start of almost every frame and nothing
// else does, so a press during start-up waits for the first scene.
void AbortCheck();

}  // namespace prism::runtime
