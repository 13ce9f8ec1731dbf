#pragma once

namespace prism::runtime {

// The program's body: start-up in its fixed order, the precalculation, the
// scenes, and DemoExit. Never returns.
[[noreturn]] void DemoMain();

}  // namespace prism::runtime
