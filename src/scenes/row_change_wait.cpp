/*
 * Holds the caller until two row changes are counted from a fresh zero, idling between polls.
 */
#include "scenes/row_change_wait.h"

#include "platform/interrupts.h"
#include "runtime/abort_check.h"
#include "runtime/music_position.h"

namespace prism::scenes {

void WaitForTwoRowChanges() {
  runtime::RowChangeCount = 0;
  while (runtime::CountRowChanges() <= 1) {
    platform::Idle();
    runtime::AbortCheck();
  }
}

}  // namespace prism::scenes
