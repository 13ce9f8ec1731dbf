#pragma once
// The show as the scenes find it: a fresh virtual-time machine that has run
// start-up steps 1 to 12 (table store filled, built-in module loaded,
// keyboard handler in place, graphics mode set). A test then runs the
// opening set-up, starts the music, puts it ahead where a case needs it and
// runs scenes, watching every flip.
//
// The precalculation runs once per test binary; later tests get its tables,
// its random seed and its palette back from a saved copy.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/display_sink.h"
#include "platform/scan_frame.h"
#include "support/machine_fixture.h"

namespace prism::scenes::testing {

// Hands every flip to a callback, with its 0-based index, and every BIOS
// mode set to another.
class FlipWatcher : public platform::DisplaySink {
 public:
  using Callback = std::function<void(int index, const platform::ScanFrame& frame)>;
  using ModeCallback = std::function<void(std::uint8_t mode)>;
  void Watch(Callback callback) { callback_ = std::move(callback); }
  void WatchModeSets(ModeCallback callback) { mode_callback_ = std::move(callback); }
  int flips() const { return flips_; }

  void OnFlip(const platform::ScanFrame& frame) override;
  void OnModeSet(std::uint8_t mode) override;
  bool WantsFlips() const override { return true; }

 private:
  Callback callback_;
  ModeCallback mode_callback_;
  int flips_ = 0;
};

class ShowTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Start-up step 13.
  void RunOpeningSetup();
  // Start-up step 14: StartPlayback with 255, 36, 0.
  void StartMusic();
  // Puts the music at row 0 of order (JumpToOrder), and idles until the
  // player reports that order, so a scene started next sees it.
  void JumpMusicTo(std::uint16_t order);
  // Idles (as the waits of the show do) until the player reports order and
  // row, or gives up after a bound of interrupts.
  void IdleUntil(std::uint8_t order, std::uint8_t row);

  // Runs part of the show as the program: a scene that leaves through
  // DemoExit ends it. Returns the exit code (0 also when the body returns).
  int RunShowPart(const std::function<void()>& body);

  // Every flip from now on goes to callback.
  void WatchFlips(FlipWatcher::Callback callback) { watcher_.Watch(std::move(callback)); }
  void WatchModeSets(FlipWatcher::ModeCallback callback) { watcher_.WatchModeSets(std::move(callback)); }
  int flips() const { return watcher_.flips(); }

  // tests/scenes/golden/<scene>.txt in the source tree.
  static std::filesystem::path GoldenFile(std::string_view scene);

 private:
  FlipWatcher watcher_;
};

// Whether any pixel of screen lines first to last (inclusive) holds DAC
// index 255: only the banners use it, so it tells which banner is on show.
bool LinesHoldOverlay(const platform::ScanFrame& frame, int first, int last);

}  // namespace prism::scenes::testing
