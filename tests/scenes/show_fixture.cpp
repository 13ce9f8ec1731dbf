/*
 * Brings the simulated machine to the state in which a scene can run, and takes it down again
 * after each test. SetUp opens the table store, loads the music module, installs the keyboard,
 * fills the tables and sets the display mode, in that order because later steps use what earlier
 * ones made. The tables are generated once per process and copied back for later tests. A test
 * then typically starts the music, jumps to a position and runs a scene through RunShowPart, while
 * the watcher reports each flip.
 */
#include "show_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "display/display_mode.h"
#include "display/palette.h"
#include "geometry/trig_tables.h"
#include "platform/machine.h"
#include "platform/segment.h"
#include "player/card_settings.h"
#include "player/load_module.h"
#include "player/player.h"
#include "player/ultrasnd.h"
#include "precalc/generator_rules.h"
#include "precalc/math_error.h"
#include "precalc/random.h"
#include "precalc/table_directory.h"
#include "precalc/table_generators.h"
#include "runtime/builtin_data.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/music_position.h"
#include "runtime/table_store.h"
#include "runtime/temp_module.h"
#include "scenes/first_scene_state.h"
#include "scenes/opening_setup.h"

namespace prism::scenes::testing {

namespace {

// What the precalculation leaves behind besides its console marks.
struct PrecalcResult {
  std::vector<std::pair<precalc::TableEntry, std::vector<std::uint8_t>>> tables;
  std::uint32_t rand_seed = 0;
  display::Palette work_palette{};
};

// The static lives until the process ends, so all tests run in one process share it. It stays
// empty until a precalculation has been saved in full.
std::optional<PrecalcResult>& SavedPrecalc() {
  static std::optional<PrecalcResult> saved;
  return saved;
}

void RunOrRestorePrecalc() {
  std::optional<PrecalcResult>& saved = SavedPrecalc();
  if (!saved) {
    precalc::RunTableGenerators();
    ASSERT_EQ(precalc::TableStatus, 1);
    PrecalcResult result;
    // One segment serves all tables in turn, so no table may be longer than 65,536 bytes.
    platform::Segment buffer;
    for (const precalc::TableEntry& table : precalc::kTableDirectory) {
      ASSERT_TRUE(runtime::TableGet(runtime::TableStoreHandle, table.offset, table.length, buffer.Far()));
      result.tables.emplace_back(table, std::vector<std::uint8_t>(buffer.data(), buffer.data() + table.length));
    }
    result.rand_seed = precalc::RandSeed;
    result.work_palette = display::WorkPalette;
    // Saved last: a failed assertion above returns first, and the next test then generates the
    // tables again instead of restoring half a set.
    saved = std::move(result);
    return;
  }
  // Each test allocates its own store, so the bytes must be written again, at the offsets they
  // were read from. The seed, palette and status follow, so that a restored test starts with the
  // same values as the one that generated them.
  platform::Segment buffer;
  for (const auto& [table, bytes] : saved->tables) {
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    ASSERT_TRUE(runtime::TablePut(buffer.Far(), table.length, runtime::TableStoreHandle, table.offset));
  }
  precalc::RandSeed = saved->rand_seed;
  display::WorkPalette = saved->work_palette;
  precalc::TableStatus = 1;
}

}  // namespace

void FlipWatcher::OnFlip(const platform::ScanFrame& frame) {
  // The callback gets the index before the count goes up, so the first flip is 0. Flips are
  // counted even when no callback is set.
  if (callback_) callback_(flips_, frame);
  ++flips_;
}

void FlipWatcher::OnModeSet(std::uint8_t mode) {
  if (mode_callback_) mode_callback_(mode);
}

void ShowTest::SetUp() {
  MachineTest::SetUp();
  // Attached before any display mode is set, so that the watcher also sees the mode set at the end
  // of SetUp.
  platform::TheMachine().SetDisplaySink(&watcher_);

  // Start-up step 1, and the show's globals as a fresh program has them.
  geometry::BuildTrigTables();
  display::InitDisplayPages();
  runtime::InitTableStore();
  precalc::InstallMathErrorReport();
  precalc::RandSeed = 0;
  precalc::TableStatus = 0;
  runtime::RowChangeCount = 0;
  runtime::LastRowSeen = 0;
  ReleaseFirstSceneBuffers();

  // Steps 3 to 9.
  ASSERT_TRUE(runtime::XmsDetect());
  runtime::TableStoreHandle = runtime::XmsAllocate(runtime::kTableStoreKb);
  ASSERT_NE(runtime::TableStoreHandle, 0);
  player::SetCardIrq(player::UltrasndIrq());
  player::SetCardDma(player::UltrasndDma());
  player::SetCardPort(player::UltrasndPort());
  // The module goes through a temporary file: it must be written before LoadModule reads it and
  // can be deleted only afterwards.
  runtime::WriteTempModule(runtime::MusicModuleImage());
  ASSERT_EQ(player::LoadModule(runtime::kTempModuleName, 0, 0), 0);
  runtime::ClearKeyState();
  runtime::InstallKeyboard();
  runtime::DeleteTempModule();

  // Steps 11 and 12.
  RunOrRestorePrecalc();
  display::SetDisplayMode();
}

void ShowTest::TearDown() {
  // A test that ended through DemoExit has done all of this already; each
  // step does nothing when what it undoes is not in force.
  player::StopPlayback();
  player::FreeModule();
  if (runtime::KeyboardInstalled()) runtime::RestoreKeyboard();
  if (runtime::TableStoreHandle != 0) runtime::XmsRelease(runtime::TableStoreHandle);
  // Zero stands for no store, which is what the test above relies on to avoid releasing a handle
  // twice.
  runtime::TableStoreHandle = 0;
  ReleaseFirstSceneBuffers();
  precalc::MathErrorHook = nullptr;
  // The watcher is a member of the test object, so the machine must drop its pointer before that
  // object is destroyed.
  platform::TheMachine().SetDisplaySink(nullptr);
  MachineTest::TearDown();
}

void ShowTest::RunOpeningSetup() { OpeningSetup(); }

void ShowTest::StartMusic() { player::StartPlayback(255, 36, 0); }

void ShowTest::JumpMusicTo(std::uint16_t order) {
  player::JumpToOrder(order);
  // Waits until the position is really reached, so that a scene started next reads the new order
  // at row 0. The order is compared as a byte and must stay below 256.
  IdleUntil(static_cast<std::uint8_t>(order), 0);
}

void ShowTest::IdleUntil(std::uint8_t order, std::uint8_t row) {
  // Ten seconds of the PC timer's 1,000 interrupts a second per order
  // position is far more than any position of the show lasts.
  for (int i = 0; i < 200'000; ++i) {
    // Tested before idling, so a position already reached returns at once. The row must match
    // exactly; a later row does not end the wait.
    if (runtime::CurrentOrder() == order && runtime::CurrentRow() == row) return;
    platform::Idle();
  }
  // Records a failure without stopping the test, so the caller carries on from wherever the music
  // stands.
  ADD_FAILURE() << "the music never reached order " << int{order} << " row " << int{row};
}

int ShowTest::RunShowPart(const std::function<void()>& body) { return platform::RunProgram(body); }

std::filesystem::path ShowTest::GoldenFile(std::string_view scene) {
  return std::filesystem::path(PRISM_SCENES_GOLDEN_DIR) / (std::string(scene) + ".txt");
}

// Both end lines are included, and an empty range, with first above last, gives false. One pixel
// of 0xFF is enough for true.
bool LinesHoldOverlay(const platform::ScanFrame& frame, int first, int last) {
  for (int y = first; y <= last; ++y) {
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) {
      if (frame.At(x, y) == 0xFF) return true;
    }
  }
  return false;
}

}  // namespace prism::scenes::testing
