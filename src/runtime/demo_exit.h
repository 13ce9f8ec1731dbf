#pragma once
// The one orderly way out, and its steps in a form that the other ways out
// (the arithmetic error report, a failed fetch of a table) reuse, so that
// every path gives the keyboard vector back before the program ends.

namespace prism::runtime {

// Stops the music, frees it, releases the table store, sets text mode,
// writes "ZAP!", restores the keyboard and ends with exit code 0.
[[noreturn]] void DemoExit();

// The steps of DemoExit. Each does nothing when what it undoes never
// happened (no module loaded, no block allocated, no handler installed).
void ExitStopMusic();
void ExitFreeModule();
void ExitReleaseTableStore();
void ExitTextMode();
void ExitFarewell();
void ExitRestoreKeyboard();

// For the error paths: release what is held (the module, the table store),
// give the keyboard back and end with exit code 0, without a farewell.
[[noreturn]] void EndWithoutFarewell();

}  // namespace prism::runtime
