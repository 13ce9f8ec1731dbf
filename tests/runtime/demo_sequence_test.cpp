/*
 * Runs DemoMain and its exit paths on an emulated machine and checks what they show and what they
 * give back. Observer puts console text and mode sets into one list, so their order relative to
 * each other can be compared. DemoSequenceTest::Run boots the machine, notes the keyboard vector,
 * runs the program and returns its exit code; several tests then check that the vector is back and
 * no extended memory block is held. Others call the keyboard, abort check and temporary module
 * functions directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "runtime/abort_check.h"
#include "runtime/demo_exit.h"
#include "runtime/demo_main.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/table_store.h"
#include "runtime/temp_module.h"
#include "support/machine_fixture.h"

namespace prism::runtime {
namespace {

using platform::TheMachine;
using prism::testing::MachineTest;
namespace fs = std::filesystem;

// Everything the program shows of itself through the platform, in order:
// its text output, its mode sets, and what the keyboard vector held then.
struct Observer : platform::DisplaySink {
  std::vector<std::string> events;
  bool press_escape_at_graphics = false;

  // Looks up the keyboard vector at the moment of the mode set, which is how a test learns whether
  // the program's handler was installed before or after the screen changed. Any mode but 13h is
  // logged as mode 03h.
  void OnModeSet(std::uint8_t mode) override {
    const bool ours = platform::DosGetVector(kKeyboardVector) == &KeyboardInterrupt;
    events.push_back(std::string(mode == 0x13 ? "mode 13h" : "mode 03h") + (ours ? " [keyboard ours]" : ""));
    // The key goes down inside the mode set itself, while start-up is still running. 0x01 is the
    // make code of Escape.
    if (mode == 0x13 && press_escape_at_graphics) TheMachine().PressKey(0x01);
  }
};

class DemoSequenceTest : public MachineTest {
 protected:
  // The observer must outlive the run, since both the console callback and the display sink refer
  // to it.
  int Run(platform::MachineSettings settings, Observer& observer) {
    settings.console = [&observer](std::string_view text) { observer.events.emplace_back(text); };
    Reboot(settings);
    TheMachine().SetDisplaySink(&observer);
    // Read after the boot and before DemoMain, so this is the handler the program has to put back.
    bios_vector_ = platform::DosGetVector(kKeyboardVector);
    const int code = platform::RunProgram([] { DemoMain(); });
    // The observer belongs to the calling test, so the machine must not keep a pointer to it.
    TheMachine().SetDisplaySink(nullptr);
    return code;
  }
  platform::InterruptHandler bios_vector_ = nullptr;
};

TEST_F(DemoSequenceTest, StartUpAndExitRunInTheirOrder) {
  Observer observer;
  EXPECT_EQ(Run(DefaultSettings(), observer), 0);
  // Each console write is an event of its own, hence eight separate squares. The last mode set
  // still finds the program's keyboard handler, so the screen returns to text before the vector is
  // given back, and the farewell comes after the text mode.
  const std::vector<std::string> expected = {
      "\n", "Calculating:", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0",
      // The mode set clears the text screen: the terminal starts a new line.
      "\n", "mode 13h [keyboard ours]", "mode 03h [keyboard ours]", "ZAP!\n",
  };
  // The transcript holds only what the program wrote: the new line that the console callback gets
  // at the mode set is not in it.
  EXPECT_EQ(platform::TheMachine().ConsoleTranscript(), "\nCalculating:\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0ZAP!\n");
  EXPECT_EQ(observer.events, expected);
  // The keyboard vector is the BIOS's again, the table store is released,
  // the screen is in text mode and no temporary module is left.
  EXPECT_EQ(platform::DosGetVector(kKeyboardVector), bios_vector_);
  EXPECT_EQ(TheMachine().Xms().handle_count(), 0u);
  EXPECT_FALSE(TheMachine().Video().graphics());
  EXPECT_FALSE(fs::exists(directory() / "C.s"));
}

// One memory size to boot with: the total free, the largest single block, and whether start-up
// gets past its check.
struct XmsCase {
  std::uint32_t free_kb;
  std::uint32_t largest_kb;
  bool passes;
};

class DemoXmsTest : public DemoSequenceTest, public ::testing::WithParamInterface<XmsCase> {};

TEST_P(DemoXmsTest, ExtendedMemoryCheck) {
  platform::MachineSettings settings = DefaultSettings();
  settings.xms_free_kb = GetParam().free_kb;
  settings.xms_largest_block_kb = GetParam().largest_kb;
  Observer observer;
  // The exit code is 0 whether or not the check passes, so only the text tells the two outcomes
  // apart.
  EXPECT_EQ(Run(settings, observer), 0);
  // Stops the test here if there are too few events, because the lines below index the first two.
  ASSERT_GE(observer.events.size(), 2u);
  EXPECT_EQ(observer.events[0], "\n");
  if (GetParam().passes) {
    EXPECT_EQ(observer.events[1], "Calculating:");
  } else {
    EXPECT_EQ(observer.events, (std::vector<std::string>{"\n", "XMS error\n"}));
    // Nothing was changed: no keyboard vector taken, no block held.
    EXPECT_EQ(platform::DosGetVector(kKeyboardVector), bios_vector_);
    EXPECT_EQ(TheMachine().Xms().handle_count(), 0u);
  }
}

// 1023 and 1024 sit on either side of the limit: 1,024 KB is just enough.
INSTANTIATE_TEST_SUITE_P(Amounts, DemoXmsTest,
                         ::testing::Values(XmsCase{1023, 1023, false}, XmsCase{1024, 1024, true},
                                           XmsCase{16384, 16384, true},
                                           // Enough in total, but no piece of 1,024 KB.
                                           XmsCase{4096, 1000, false}));

TEST_F(DemoSequenceTest, WithoutAnXmsDriverTheProgramSaysXmsError) {
  platform::MachineSettings settings = DefaultSettings();
  settings.xms_installed = false;
  Observer observer;
  EXPECT_EQ(Run(settings, observer), 0);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"\n", "XMS error\n"}));
}

TEST_F(DemoSequenceTest, AModuleThatCannotBeWrittenEndsWithDosMemError) {
  // A current directory that does not exist: the file cannot be created,
  // so the load fails.
  platform::MachineSettings settings = DefaultSettings();
  Observer observer;
  settings.console = [&observer](std::string_view text) { observer.events.emplace_back(text); };
  settings.dos_directory = directory() / "missing";
  platform::BootMachine(settings);
  const auto bios = platform::DosGetVector(kKeyboardVector);
  EXPECT_EQ(platform::RunProgram([] { DemoMain(); }), 0);
  // The exit code is again 0; this message is what tells a failed load from a failed memory check.
  EXPECT_EQ(observer.events, (std::vector<std::string>{"\n", "Dos mem error\n"}));
  EXPECT_EQ(TheMachine().Xms().handle_count(), 0u);
  EXPECT_EQ(platform::DosGetVector(kKeyboardVector), bios);
}

TEST_F(DemoSequenceTest, EscapeDuringStartUpWaitsForTheFirstAbortCheck) {
  Observer observer;
  observer.press_escape_at_graphics = true;
  EXPECT_EQ(Run(DefaultSettings(), observer), 0);
  // The press was remembered, and start-up went on to its end.
  EXPECT_EQ(KeyState[kScanCodeEscape].load(), 1);
  EXPECT_EQ(observer.events.back(), "ZAP!\n");

  // A second program on the same machine shows that AbortCheck does not return while Escape is
  // down. It ends the program from inside, so RunProgram comes back with 0, the second step is
  // never recorded and the keyboard handler is already removed.
  std::vector<std::string> steps;
  const int code = platform::RunProgram([&] {
    InstallKeyboard();
    TheMachine().PressKey(0x01);
    steps.push_back("pressed");
    AbortCheck();
    steps.push_back("after abort check");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(steps, std::vector<std::string>{"pressed"});
  EXPECT_FALSE(KeyboardInstalled());
}

TEST_F(DemoSequenceTest, AbortCheckReturnsWhileEscapeIsUp) {
  int frames = 0;
  platform::RunProgram([&] {
    InstallKeyboard();
    TheMachine().PressKey(0x01);
    // The break code is the make code with bit 7 set: 0x01 + 0x80 = 0x81. It clears the Escape
    // entry before the check reads it.
    TheMachine().PressKey(0x81);
    AbortCheck();
    ++frames;
    // This program returns normally instead of leaving through an exit path, so it must give the
    // vector back itself.
    RestoreKeyboard();
  });
  EXPECT_EQ(frames, 1);
}

TEST_F(DemoSequenceTest, EndWithoutFarewellReleasesAndRestoresSilently) {
  std::string output;
  platform::MachineSettings settings = DefaultSettings();
  settings.console = [&](std::string_view text) { output += text; };
  Reboot(settings);
  const auto bios = platform::DosGetVector(kKeyboardVector);
  const int code = platform::RunProgram([] {
    InitTableStore();
    // EndWithoutFarewell takes no argument; the block is recorded in TableStoreHandle for it to
    // release.
    TableStoreHandle = XmsAllocate(kTableStoreKb);
    InstallKeyboard();
    EndWithoutFarewell();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output, "");
  EXPECT_EQ(platform::DosGetVector(kKeyboardVector), bios);
  EXPECT_EQ(TheMachine().Xms().handle_count(), 0u);
}

TEST_F(MachineTest, TempModuleIsWrittenWholeAndDeletedUnderTheOtherName) {
  std::vector<std::uint8_t> image(14544);
  // Byte i holds i mod 256, so the pattern starts again at byte 256.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
  WriteTempModule(image);
  EXPECT_EQ(fs::file_size(directory() / "C.s"), 14544u);
  DeleteTempModule();
  EXPECT_FALSE(fs::exists(directory() / "C.s"));
  DeleteTempModule();  // a missing file is no error
}

}  // namespace
}  // namespace prism::runtime
