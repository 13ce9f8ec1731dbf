/*
 * Plays the BIOS's part for the emulated machine: handlers for the hardware interrupt lines, and
 * services called directly with a register set. InstallBiosHandlers fills the vector table,
 * through which interrupts then reach these handlers. The tick count lives in emulated memory,
 * while key and reboot counts live in g_keyboard. To use XMS, a program asks Int2F for the
 * driver's entry and passes that address to CallFar.
 */
#include "platform/bios.h"

#include <cstring>

#include "platform/keyboard_ports.h"
#include "platform/machine.h"
#include "platform/pic_ports.h"

namespace prism::platform {

namespace {

// The BIOS data area's timer count at 0040:006Ch.
constexpr std::uint32_t kBiosTickCountLinear = 0x46C;
constexpr std::uint8_t kScanCtrl = 0x1D;
constexpr std::uint8_t kScanAlt = 0x38;
constexpr std::uint8_t kScanDelete = 0x53;

struct BiosKeyboardState {
  bool ctrl = false;
  bool alt = false;
  std::uint32_t reboot_requests = 0;
  std::uint32_t keys_taken = 0;
};
BiosKeyboardState g_keyboard;

// IRQ 0: counts the 18.2 Hz ticks in the BIOS data area.
void BiosTimerInterrupt() {
  std::uint8_t* count = TheMachine().Memory().Data() + kBiosTickCountLinear;
  std::uint32_t ticks;
  std::memcpy(&ticks, count, 4);
  ++ticks;
  std::memcpy(count, &ticks, 4);
  Out8(kPicMasterCommand, kPicEndOfInterrupt);
}

// IRQ 1: the BIOS's keyboard handler. It would buffer characters and reboot
// on Ctrl-Alt-Del; here it counts both.
void BiosKeyboardInterrupt() {
  const std::uint8_t code = In8(kKeyboardData);
  const bool make = (code & kScanBreakBit) == 0;
  const std::uint8_t key = code & 0x7F;
  if (key == kScanCtrl) g_keyboard.ctrl = make;
  if (key == kScanAlt) g_keyboard.alt = make;
  if (make) {
    ++g_keyboard.keys_taken;
    // Codes 1Dh, 38h, 53h in turn count three keys and one reboot request. Once either modifier is
    // released, Delete counts as a key only.
    if (key == kScanDelete && g_keyboard.ctrl && g_keyboard.alt) ++g_keyboard.reboot_requests;
  }
  const std::uint8_t port_b = In8(kKeyboardPortB);
  Out8(kKeyboardPortB, port_b | kPortBKeyboardAcknowledge);
  Out8(kKeyboardPortB, port_b);
  Out8(kPicMasterCommand, kPicEndOfInterrupt);
}

// Every other hardware interrupt only ends itself.
void BiosMasterIrqDefault() { Out8(kPicMasterCommand, kPicEndOfInterrupt); }
void BiosSlaveIrqDefault() {
  // The second controller reaches the processor through the first, so both must be told that the
  // interrupt ended.
  Out8(kPicSlaveCommand, kPicEndOfInterrupt);
  Out8(kPicMasterCommand, kPicEndOfInterrupt);
}

}  // namespace

void InstallBiosHandlers() {
  g_keyboard = {};
  auto& vectors = TheMachine().Vectors();
  for (int line = 0; line < 8; ++line) {
    vectors[static_cast<std::size_t>(kMasterVectorBase + line)] = BiosMasterIrqDefault;
    vectors[static_cast<std::size_t>(kSlaveVectorBase + line)] = BiosSlaveIrqDefault;
  }
  vectors[kMasterVectorBase + 0] = BiosTimerInterrupt;
  vectors[kMasterVectorBase + 1] = BiosKeyboardInterrupt;
}

void Int10(Registers& regs) {
  if (regs.ah() != 0x00) return;
  Machine& machine = TheMachine();
  machine.HoldOpeningScreen();
  {
    MachineLock lock(machine);
    // Bit 7 of AL, the BIOS's request to keep the screen contents, is dropped: 93h sets mode 13h.
    machine.Video().SetMode(regs.al() & 0x7F);
  }
  machine.ConsoleFreshLine();
  machine.RunForegroundWork();
}

void Int2F(Registers& regs) {
  Machine& machine = TheMachine();
  // Without XMS the registers go back unchanged, so a 4300h query still finds 00h in AL instead of
  // the 80h that means installed.
  if (!machine.settings().xms_installed) return;
  if (regs.ax == 0x4300) {
    regs.set_al(0x80);
  } else if (regs.ax == 0x4310) {
    regs.es = kXmsDriverEntry.segment;
    regs.bx = kXmsDriverEntry.offset;
  }
}

void CallFar(FarPointer entry, Registers& regs, const XmsMoveRecord* move) {
  Machine& machine = TheMachine();
  if (machine.settings().xms_installed && entry == kXmsDriverEntry) {
    MachineLock lock(machine);
    machine.Xms().Call(regs, move);
    return;
  }
  // Nothing lives at any other entry.
  regs.ax = 0;
}

std::uint32_t BiosTickCount() {
  std::uint32_t ticks;
  // Read from emulated memory, so a program's own write to the count shows here too.
  std::memcpy(&ticks, TheMachine().Memory().Data() + kBiosTickCountLinear, 4);
  return ticks;
}

std::uint32_t BiosRebootRequests() { return g_keyboard.reboot_requests; }
std::uint32_t BiosKeysTaken() { return g_keyboard.keys_taken; }

}  // namespace prism::platform
