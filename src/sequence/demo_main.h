#pragma once

namespace prism::sequence {

// The program's body: start-up in its fixed order, the precalculation, the
// scenes, and DemoExit. Never returns.
[[noreturn]] void DemoMain();

}  // namespace prism::sequence
