#include "runtime/demo_main.h"

#include "display/display_mode.h"
#include "platform/dos.h"
#include "player/card_settings.h"
#include "player/ultrasnd.h"
#include "precalc/math_error.h"
#include "runtime/demo_exit.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/table_store.h"
#include "runtime/temp_module.h"

namespace prism::runtime {

namespace {

[[noreturn]] void XmsError() {
  platform::DosWriteText("XMS error\r\n");
  platform::EndProgram(0);
}

}  // namespace

void DemoMain() {
  // 1. The subsystems.
  display::InitDisplayPages();
  InitTableStore();
  precalc::InstallMathErrorReport();

  // 2.
  platform::DosWriteText("\r\n");

  // 3. At least 1,024 KB of extended memory, in total.
  if (!XmsDetect() || XmsFreeKb() < kTableStoreKb) XmsError();

  // 4. The free memory may be split into pieces smaller than the block, so
  // the allocation can still fail; no table may then move with a null handle.
  TableStoreHandle = XmsAllocate(kTableStoreKb);
  if (TableStoreHandle == 0) XmsError();

  // 5. Where the sound card is, from ULTRASND (0 where it is absent).
  player::SetCardIrq(player::UltrasndIrq());
  player::SetCardDma(player::UltrasndDma());
  player::SetCardPort(player::UltrasndPort());

  // 8. From here on Escape is only remembered until the first scene looks.
  ClearKeyState();
  InstallKeyboard();

  // 9.
  DeleteTempModule();

  // 10. Stays on screen through the precalculation.
  platform::DosWriteText("Calculating:");

  // 12.
  display::SetDisplayMode();

  // 16.
  DemoExit();
}

}  // namespace prism::runtime
