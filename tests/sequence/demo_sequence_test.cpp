#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "player/player.h"
#include "runtime/abort_check.h"
#include "runtime/demo_exit.h"
#include "sequence/demo_main.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/table_store.h"
#include "runtime/temp_module.h"
#include "support/case_name.h"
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
  // Every flipped frame folded into one hash, to compare whole runs.
  bool hash_frames = false;
  std::uint64_t frame_hash = 0xCBF29CE484222325ull;
  int flips = 0;

  std::vector<std::uint64_t> per_flip;
  // The music's order position at each flip, when asked for.
  bool note_orders = false;
  std::vector<std::uint16_t> orders;
  bool WantsFlips() const override { return hash_frames || note_orders; }
  void OnFlip(const platform::ScanFrame& frame) override {
    if (note_orders) orders.push_back(player::GetOrder());
    ++flips;
    per_flip.push_back(frame_hash);
    for (std::uint8_t byte : frame.indexed) frame_hash = (frame_hash ^ byte) * 0x100000001B3ull;
    for (std::uint8_t byte : frame.dac) frame_hash = (frame_hash ^ byte) * 0x100000001B3ull;
  }

  void OnModeSet(std::uint8_t mode) override {
    const bool ours = platform::DosGetVector(kKeyboardVector) == &KeyboardInterrupt;
    events.push_back(std::string(mode == 0x13 ? "mode 13h" : "mode 03h") + (ours ? " [keyboard ours]" : ""));
    if (mode == 0x13 && press_escape_at_graphics) TheMachine().PressKey(0x01);
  }
};

class DemoSequenceTest : public MachineTest {
 protected:
  int Run(platform::MachineSettings settings, Observer& observer, int first_scene = 1) {
    settings.console = [&observer](std::string_view text) { observer.events.emplace_back(text); };
    Reboot(settings);
    TheMachine().SetDisplaySink(&observer);
    bios_vector_ = platform::DosGetVector(kKeyboardVector);
    const int code = platform::RunProgram([first_scene] { sequence::DemoMain(first_scene); });
    TheMachine().SetDisplaySink(nullptr);
    return code;
  }
  platform::InterruptHandler bios_vector_ = nullptr;
};

std::uint64_t HashAudio(const std::vector<platform::AudioChunk>& chunks) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const auto& chunk : chunks) {
    hash = (hash ^ chunk.rate_hz) * 0x100000001B3ull;
    for (std::int16_t sample : chunk.frames) hash = (hash ^ static_cast<std::uint16_t>(sample)) * 0x100000001B3ull;
  }
  return hash;
}

TEST_F(DemoSequenceTest, WholeShowRunsInOrderAndAgainAlike) {
  Observer observer;
  observer.hash_frames = true;
  const auto bios_timer = platform::DosGetVector(0x08);
  EXPECT_EQ(Run(DefaultSettings(), observer), 0);
  const std::uint64_t audio = HashAudio(TheMachine().Audio().Take());
  const platform::Ticks show_length = TheMachine().Now();
  EXPECT_EQ(platform::DosGetVector(0x08), bios_timer);
  const std::vector<std::string> expected = {
      "\n", "Calculating:", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0", "\u25A0",
      // The mode set clears the text screen: the terminal starts a new line.
      "\n", "mode 13h [keyboard ours]", "mode 03h [keyboard ours]", "ZAP!\n",
  };
  EXPECT_EQ(platform::TheMachine().ConsoleTranscript(), "\nCalculating:\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0ZAP!\n");
  EXPECT_EQ(observer.events, expected);
  // The keyboard vector is the BIOS's again, the table store is released,
  // the screen is in text mode and no temporary module is left.
  EXPECT_EQ(platform::DosGetVector(kKeyboardVector), bios_vector_);
  EXPECT_EQ(TheMachine().Xms().handle_count(), 0u);
  EXPECT_FALSE(TheMachine().Video().graphics());
  EXPECT_FALSE(fs::exists(directory() / "C.s"));
  // The seven scenes pace themselves by the music: the show lasts its
  // thirteen order positions of 6.4 seconds and a little of the last.
  EXPECT_GT(show_length, platform::Ticks{platform::kPitInputHz} * 83);
  EXPECT_LT(show_length, platform::Ticks{platform::kPitInputHz} * 86);

  // Virtual time is deterministic: the same frames and the same samples.
  Observer again;
  again.hash_frames = true;
  EXPECT_EQ(Run(DefaultSettings(), again), 0);
  EXPECT_EQ(again.flips, observer.flips);
  EXPECT_EQ(again.frame_hash, observer.frame_hash);
  for (std::size_t i = 0; i < std::min(again.per_flip.size(), observer.per_flip.size()); ++i) {
    if (again.per_flip[i] != observer.per_flip[i]) { ADD_FAILURE() << "first differing flip " << i; break; }
  }
  EXPECT_EQ(HashAudio(TheMachine().Audio().Take()), audio);
  EXPECT_EQ(TheMachine().Now(), show_length);
}

// --scene 7: start-up and the opening set-up as usual, then the music jumps
// to the glowing balls' first order and the show runs from there to its end.
TEST_F(DemoSequenceTest, AShowFromTheLastSceneStartsAtItsOrderAndEndsAlike) {
  Observer observer;
  observer.note_orders = true;
  EXPECT_EQ(Run(DefaultSettings(), observer, 7), 0);
  ASSERT_GT(observer.orders.size(), 10u);
  // The opening set-up's flips come before the music starts; after the
  // jump no earlier order is heard.
  EXPECT_GE(observer.orders[observer.orders.size() / 2], 10);
  EXPECT_EQ(observer.orders.back(), 13);
  // Orders 10 to 12 and a little of the last.
  const platform::Ticks length = TheMachine().Now();
  EXPECT_GT(length, platform::Ticks{platform::kPitInputHz} * 19);
  EXPECT_LT(length, platform::Ticks{platform::kPitInputHz} * 23);
  EXPECT_EQ(platform::TheMachine().ConsoleTranscript(), "\nCalculating:\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0ZAP!\n");
}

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
  // A show that goes on is left at its first look at the keyboard.
  observer.press_escape_at_graphics = true;
  EXPECT_EQ(Run(settings, observer), 0);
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

INSTANTIATE_TEST_SUITE_P(Amounts, DemoXmsTest,
                         ::testing::Values(XmsCase{1023, 1023, false}, XmsCase{1024, 1024, true},
                                           XmsCase{16384, 16384, true},
                                           // Enough in total, but no piece of 1,024 KB.
                                           XmsCase{4096, 1000, false}),
                         [](const auto& info) {
                           const XmsCase& c = info.param;
                           return prism::testing::CaseName(c.free_kb, "KbFree", c.largest_kb, "KbLargest");
                         });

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
  EXPECT_EQ(platform::RunProgram([] { sequence::DemoMain(); }), 0);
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
    TheMachine().PressKey(0x81);
    AbortCheck();
    ++frames;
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
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
  WriteTempModule(image);
  EXPECT_EQ(fs::file_size(directory() / "C.s"), 14544u);
  DeleteTempModule();
  EXPECT_FALSE(fs::exists(directory() / "C.s"));
  DeleteTempModule();  // a missing file is no error
}

}  // namespace
}  // namespace prism::runtime
