/*
 * Shuts the program down through small steps shared by the normal and the error exit. Playback
 * stops before the module is freed, and text mode is set before the farewell because the mode
 * change clears the screen.
 */
#include "runtime/demo_exit.h"

#include "platform/bios.h"
#include "platform/dos.h"
#include "player/load_module.h"
#include "player/player.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/table_store.h"

namespace prism::runtime {

void ExitStopMusic() { player::StopPlayback(); }

void ExitFreeModule() { player::FreeModule(); }

void ExitReleaseTableStore() {
  // A handle of 0 was never allocated; the driver is not asked to free it.
  if (TableStoreHandle == 0) return;
  XmsRelease(TableStoreHandle);
  // Clearing the handle makes a repeated call return early.
  TableStoreHandle = 0;
}

void ExitTextMode() {
  // AH = 0 asks for a mode change, AL = 3 for 80 x 25 text.
  platform::Registers regs;
  regs.ax = 0x0003;
  platform::Int10(regs);
}

void ExitFarewell() { platform::DosWriteText("ZAP!\r\n"); }

void ExitRestoreKeyboard() { RestoreKeyboard(); }

void DemoExit() {
  ExitStopMusic();
  ExitFreeModule();
  ExitReleaseTableStore();
  ExitTextMode();
  ExitFarewell();
  ExitRestoreKeyboard();
  platform::EndProgram(0);
}

void EndWithoutFarewell() {
  ExitFreeModule();
  ExitReleaseTableStore();
  ExitRestoreKeyboard();
  platform::EndProgram(0);
}

}  // namespace prism::runtime
