#include "sequence/demo_main.h"

#include "display/display_mode.h"
#include "display/palette.h"
#include "display/pixel_access.h"
#include "geometry/trig_tables.h"
#include "platform/dos.h"
#include "player/card_settings.h"
#include "player/load_module.h"
#include "player/player.h"
#include "player/ultrasnd.h"
#include "precalc/math_error.h"
#include "precalc/random.h"
#include "precalc/table_generators.h"
#include "runtime/builtin_data.h"
#include "runtime/demo_exit.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/music_position.h"
#include "runtime/table_store.h"
#include "runtime/temp_module.h"
#include "scenes/bump_picture_scene.h"
#include "scenes/glowing_balls_scene.h"
#include "scenes/interference_relief_scene.h"
#include "scenes/mapped_objects_scene.h"
#include "scenes/opening_setup.h"
#include "scenes/petal_scene.h"
#include "scenes/ripple_relief_scene.h"
#include "scenes/scene_clock.h"
#include "scenes/sweep_angle.h"
#include "scenes/tunnel_scene.h"

namespace prism::sequence {

using namespace runtime;

namespace {

// The scenes in their order, with the order position of the music at which
// each begins (where the one before it stops).
struct SceneStart {
  void (*run)();
  std::uint16_t first_order;
};
constexpr SceneStart kScenes[kSceneCount] = {
    {scenes::MappedObjectsScene, 0}, {scenes::RippleReliefScene, 2}, {scenes::InterferenceScene, 4},
    {scenes::TunnelScene, 6},        {scenes::BumpZoomScene, 7},     {scenes::PetalScene, 9},
    {scenes::GlowBallScene, 10},
};

[[noreturn]] void XmsError() {
  platform::DosWriteText("XMS error\r\n");
  platform::EndProgram(0);
}

}  // namespace

void DemoMain(int first_scene) {
  // 1. The subsystems.
  geometry::BuildTrigTables();
  display::InitDisplayPages();
  InitTableStore();
  precalc::InstallMathErrorReport();
  // The state a freshly loaded program has, so that a machine that runs the
  // program again draws the same plasma and paces the same scenes.
  precalc::RandSeed = 0;
  RowChangeCount = 0;
  LastRowSeen = 0;
  display::WorkPalette.fill(0);
  display::SecondPalette.fill(0);
  display::PixelBase = 0;
  scenes::SceneClock = 0;
  scenes::SweepAngle = 0;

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

  // 6. The built-in module reaches the player through a file, as any module.
  WriteTempModule(MusicModuleImage());

  // 7. The keyboard is not ours yet, so nothing else needs restoring.
  if (player::LoadModule(kTempModuleName, 0, 0) != 0) {
    DeleteTempModule();
    platform::DosWriteText("Dos mem error\r\n");
    XmsRelease(TableStoreHandle);
    platform::EndProgram(0);
  }

  // 8. From here on Escape is only remembered until the first scene looks.
  ClearKeyState();
  InstallKeyboard();

  // 9.
  DeleteTempModule();

  // 10. Stays on screen through the precalculation.
  platform::DosWriteText("Calculating:");

  // 11. The eight table generators, each adding one square to the line.
  precalc::RunTableGenerators();

  // 12.
  display::SetDisplayMode();

  // 13. Prepares the first picture before the music starts.
  scenes::OpeningSetup();

  // 14. Amplification by channel count, spread 36, the PC timer.
  player::StartPlayback(255, 36, 0);

  // 15. Each scene runs until it decides to end; none of them returns
  // through here when Escape is pressed.
  const int first = first_scene < 1 || first_scene > kSceneCount ? 1 : first_scene;
  if (first > 1) player::JumpToOrder(kScenes[first - 1].first_order);
  for (int scene = first; scene <= kSceneCount; ++scene) kScenes[scene - 1].run();

  // 16.
  DemoExit();
}

}  // namespace prism::sequence
