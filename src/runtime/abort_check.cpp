/*
 * Polls one key flag and leaves the program when it equals 1.
 */
#include "runtime/abort_check.h"

#include "runtime/demo_exit.h"
#include "runtime/keyboard_monitor.h"

namespace prism::runtime {

void AbortCheck() {
  if (KeyState[kScanCodeEscape].load(std::memory_order_relaxed) == 1) DemoExit();
}

}  // namespace prism::runtime
