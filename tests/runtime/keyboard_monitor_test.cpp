/*
 * Feeds scan codes to the emulated keyboard and checks how the installed handler turns them into
 * KeyState entries, and that it finishes each interrupt properly. InstallKeyboard has to come
 * first: until then, and again after RestoreKeyboard, the codes go to the BIOS handler instead.
 */
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/pic_ports.h"
#include "runtime/keyboard_monitor.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::runtime {
namespace {

using platform::TheMachine;
using prism::testing::MachineTest;

class KeyboardMonitorTest : public MachineTest {
 protected:
  // The handler is removed while the machine of the base fixture is still there. This also runs
  // after a test that has already restored the vector.
  void TearDown() override {
    RestoreKeyboard();
    MachineTest::TearDown();
  }
  void Key(std::uint8_t code) { TheMachine().PressKey(code); }
};

// The codes are sent in order; afterwards the entry at index must hold expected.
struct KeyCase {
  const char* name;
  std::vector<std::uint8_t> codes;
  std::uint8_t index;
  std::uint8_t expected;
};

class KeyStateTest : public KeyboardMonitorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyStateTest, MakeSetsAndBreakClearsTheEntry) {
  InstallKeyboard();
  for (std::uint8_t code : GetParam().codes) Key(code);
  EXPECT_EQ(KeyState[GetParam().index].load(), GetParam().expected) << GetParam().name;
}

// The low 7 bits of a code pick the entry, and bit 7 means release. So 0x81 clears entry 1, and
// the prefix 0xE0 clears entry 0x60, because 0xE0 - 0x80 = 0x60.
INSTANTIATE_TEST_SUITE_P(
    Codes, KeyStateTest,
    ::testing::Values(KeyCase{"escape pressed", {0x01}, 1, 1},
                      KeyCase{"typematic repeats stay pressed", {0x01, 0x01, 0x01, 0x01}, 1, 1},
                      KeyCase{"escape released", {0x01, 0x01, 0x81}, 1, 0},
                      KeyCase{"E0h prefix is a release of entry 60h", {0x60, 0xE0}, 0x60, 0},
                      KeyCase{"right ctrl shares left ctrl's entry", {0xE0, 0x1D}, 0x1D, 1},
                      KeyCase{"E1h prefix releases entry 61h", {0x61, 0xE1}, 0x61, 0}),
    prism::testing::ByCaseName());

TEST_F(KeyboardMonitorTest, EveryByteIsAcknowledgedAndEnded) {
  InstallKeyboard();
  const auto before = TheMachine().Keyboard().acknowledges();
  for (int i = 0; i < 10; ++i) Key(static_cast<std::uint8_t>(0x10 + i));
  EXPECT_EQ(TheMachine().Keyboard().acknowledges(), before + 10);
  // Each byte reached the handler: without the end of interrupt only the
  // first would have.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(KeyState[0x10 + i].load(), 1);
  // No interrupt is left in service, and bit 7 of port B, the acknowledge line, is low again, so
  // the next key can get through.
  EXPECT_EQ(TheMachine().Pic().master().in_service(), 0);
  EXPECT_EQ(TheMachine().Keyboard().port_b() & 0x80, 0);
}

TEST_F(KeyboardMonitorTest, KeyHeldDuringInstallReadsAsNotPressed) {
  Key(0x01);  // the BIOS takes it
  InstallKeyboard();
  EXPECT_EQ(KeyState[1].load(), 0);
  Key(0x01);  // its next make code
  EXPECT_EQ(KeyState[1].load(), 1);
}

TEST_F(KeyboardMonitorTest, CtrlAltDelReachesTheBiosOnlyWhenRestored) {
  // Three make codes, then their break codes in reverse order: 0x53 + 0x80 = 0xD3 and so on. The
  // keys are all up at the end, so the same bytes can be sent again below.
  const std::uint8_t ctrl_alt_del[] = {0x1D, 0x38, 0x53, 0xD3, 0xB8, 0x9D};
  InstallKeyboard();
  EXPECT_EQ(platform::DosGetVector(kKeyboardVector), &KeyboardInterrupt);
  for (auto code : ctrl_alt_del) Key(code);
  EXPECT_EQ(platform::BiosRebootRequests(), 0u);
  RestoreKeyboard();
  EXPECT_NE(platform::DosGetVector(kKeyboardVector), &KeyboardInterrupt);
  for (auto code : ctrl_alt_del) Key(code);
  EXPECT_EQ(platform::BiosRebootRequests(), 1u);
}

}  // namespace
}  // namespace prism::runtime
