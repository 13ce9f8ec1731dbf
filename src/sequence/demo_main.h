#pragma once

namespace prism::sequence {

inline constexpr int kSceneCount = 7;

// The program's body: start-up in its fixed order, the precalculation, the
// scenes, and DemoExit. Never returns.
//
// first_scene (1 to 7) starts the show at that scene: start-up and the
// opening set-up run as usual, then the music jumps to the scene's first
// order position and the show runs on from there (a viewer's choice the
// original did not offer).
[[noreturn]] void DemoMain(int first_scene = 1);

}  // namespace prism::sequence
