/*
 * Programs the emulated pair of 8237 DMA controllers through its I/O ports, as a DOS program
 * would, and checks what reaches the device, memory and channel registers. Program() leaves the
 * channel masked with its registers loaded; a transfer then needs both Unmask() and a SetRequest()
 * that names the device. The two may come in either order, and the units move inside the call that
 * completes the pair, so results can be checked on the next line. The recording devices live on
 * the test's stack and stand in for a sound card.
 */
#include <ostream>
#include <span>
#include <vector>

#include "platform/dma.h"
#include "platform/dma_ports.h"
#include "platform/machine.h"
#include "platform/pic_ports.h"
#include "platform/port_bus.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::testing {
namespace {

using platform::In8;
using platform::Out8;

// A device that records what it is sent and answers reads from a counter.
class RecordingDevice : public platform::DmaDevice {
 public:
  void DmaReceive(std::uint16_t unit, bool wide) override {
    received.push_back(unit);
    // Overwritten by each unit, so after a transfer it tells the width of the last one.
    wide_units = wide;
  }
  std::uint16_t DmaSend(bool /*wide*/) override { return next_send++; }
  void DmaTerminalCount(int channel) override { terminal_counts.push_back(channel); }

  std::vector<std::uint16_t> received;
  std::vector<int> terminal_counts;
  // On an 8-bit channel just the low byte may reach memory: 0x1100, 0x1101, 0x1102 are stored as
  // 00, 01, 02, and the 0x11 is dropped.
  std::uint16_t next_send = 0x1100;
  bool wide_units = false;
};

// Address, count and page belong to one channel; the other four ports are shared by the four
// channels of its controller, so what is written to mask and mode must also carry the channel's
// number within it.
struct ChannelPorts {
  std::uint16_t address, count, page, mask, mode, flip_flop, status;
};

ChannelPorts PortsOf(int channel) {
  if (channel < 4) {
    return {static_cast<std::uint16_t>(2 * channel), static_cast<std::uint16_t>(2 * channel + 1), platform::kDmaPagePort[channel],
            platform::kDmaSingleMask, platform::kDmaMode, platform::kDmaClearFlipFlop, platform::kDmaStatusCommand};
  }
  // Registers are two ports apart here, so a channel takes four: channel 5 has its address at 0xC4
  // and its count at 0xC6.
  const auto base = static_cast<std::uint16_t>(0xC0 + 4 * (channel - 4));
  return {base, static_cast<std::uint16_t>(base + 2), platform::kDmaPagePort[channel], 0xD4, 0xD6, 0xD8, 0xD0};
}

class Dma8237Test : public MachineTest {
 public:
  platform::Dma8237& Dma() { return platform::TheMachine().Dma(); }
  std::uint8_t* Memory() { return platform::TheMachine().Memory().Data(); }

  // Loads a channel and leaves it masked. The count is the number of units minus one, and mode
  // comes without channel bits, which are added here.
  void Program(int channel, std::uint8_t mode, std::uint16_t address, std::uint16_t count, std::uint8_t page) {
    const ChannelPorts ports = PortsOf(channel);
    const auto line = static_cast<std::uint8_t>(channel & 3);
    Out8(ports.mask, static_cast<std::uint8_t>(0x04 | line));
    // Makes the next byte the low one, whatever was written before. The two address bytes flip it
    // twice, so the count starts with its low byte again without another clear.
    Out8(ports.flip_flop, 0);
    Out8(ports.mode, static_cast<std::uint8_t>(mode | line));
    Out8(ports.address, static_cast<std::uint8_t>(address & 0xFF));
    Out8(ports.address, static_cast<std::uint8_t>(address >> 8));
    Out8(ports.count, static_cast<std::uint8_t>(count & 0xFF));
    Out8(ports.count, static_cast<std::uint8_t>(count >> 8));
    Out8(ports.page, page);
  }
  // The line number without bit 2 clears the mask. If a device is already requesting, the whole
  // transfer runs inside this write.
  void Unmask(int channel) { Out8(PortsOf(channel).mask, static_cast<std::uint8_t>(channel & 3)); }
};

// Ports 0x04 and 0x05 are channel 2's address and count; the low byte goes first in both
// directions, since reads step the same flip-flop.
TEST_F(Dma8237Test, FlipFlopOrdersAddressAndCountBytes) {
  Out8(platform::kDmaClearFlipFlop, 0);
  Out8(0x04, 0xCD);
  Out8(0x04, 0xAB);
  Out8(0x05, 0x34);
  Out8(0x05, 0x12);
  EXPECT_EQ(Dma().channel(2).base_address, 0xABCD);
  EXPECT_EQ(Dma().channel(2).base_count, 0x1234);
  Out8(platform::kDmaClearFlipFlop, 0);
  EXPECT_EQ(In8(0x04), 0xCD);
  EXPECT_EQ(In8(0x04), 0xAB);
  // The second controller's registers sit at even ports.
  Out8(0xD8, 0);
  // 0xC0 + 4 * 2 is the address port of channel 6.
  Out8(0xC8, 0x11);
  Out8(0xC8, 0x22);
  EXPECT_EQ(Dma().channel(6).base_address, 0x2211);
  Out8(0x8B, 0x0E);
  EXPECT_EQ(Dma().page(5), 0x0E);
  EXPECT_EQ(In8(0x8B), 0x0E);
}

struct MoveCase {
  const char* name;
  int channel;
  std::uint8_t page;
  std::uint16_t address;
  std::uint32_t physical;  // where the first unit comes from
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Dma8237Move : public Dma8237Test, public ::testing::WithParamInterface<MoveCase> {};

// Raises the request while the channel is still masked, so the transfer has to start from
// Unmask().
TEST_P(Dma8237Move, ReadsMemoryAtPageAndAddressUntilTerminalCount) {
  const MoveCase& c = GetParam();
  const bool wide = c.channel >= 4;
  for (std::uint32_t i = 0; i < 64; ++i) Memory()[c.physical + i] = static_cast<std::uint8_t>(i + 1);
  RecordingDevice device;
  Program(c.channel, platform::kDmaTransferFromMemory | 0x40, c.address, /*units - 1*/ 9, c.page);
  Dma().SetRequest(c.channel, &device);
  // Masked: nothing moves until the program unmasks the channel.
  EXPECT_TRUE(device.received.empty()) << c.name;
  Unmask(c.channel);
  ASSERT_EQ(device.received.size(), 10u) << c.name;
  for (std::uint32_t i = 0; i < 10; ++i) {
    // A wide unit holds the lower address in its low byte: unit 0 is 0x0201 and unit 9 is 0x1413.
    const std::uint16_t expected = wide ? static_cast<std::uint16_t>((2 * i + 1) | ((2 * i + 2) << 8)) : static_cast<std::uint16_t>(i + 1);
    EXPECT_EQ(device.received[i], expected) << c.name << " unit " << i;
  }
  EXPECT_EQ(device.wide_units, wide);
  EXPECT_EQ(device.terminal_counts, std::vector<int>{c.channel});
  // Terminal count shows once in the status, and the channel masks itself.
  const std::uint16_t status_port = PortsOf(c.channel).status;
  EXPECT_EQ(In8(status_port) & 0x0F, 1 << (c.channel & 3)) << c.name;
  EXPECT_EQ(In8(status_port) & 0x0F, 0) << c.name;
  EXPECT_TRUE(Dma().channel(c.channel).masked);
  // The count steps once more after zero: a start of 9 passes 0 on the tenth unit and ends at
  // 0xFFFF.
  EXPECT_EQ(Dma().channel(c.channel).current_count, 0xFFFF);
}

// 16-bit channels count words: address x 2 within the page pair's 128 KB.
INSTANTIATE_TEST_SUITE_P(Channels, Dma8237Move,
                         ::testing::Values(MoveCase{"channel 1", 1, 0x02, 0x3000, 0x23000},
                                           MoveCase{"channel 3", 3, 0x07, 0xFF00, 0x7FF00},
                                           MoveCase{"channel 5", 5, 0x02, 0x1800, 0x23000},
                                           MoveCase{"channel 7, odd page bit unused", 7, 0x05, 0x8000, 0x50000}),
                         prism::testing::ByCaseName());

// Takes runs in one go, as the sound card does, and notes how they came.
class RunDevice : public RecordingDevice {
 public:
  void DmaReceive(std::uint16_t unit, bool wide) override {
    RecordingDevice::DmaReceive(unit, wide);
    ++single_units;
  }
  // Appends to the same list as single units do, so the order across both ways of delivery can be
  // compared in one go.
  void DmaReceiveRun(std::span<const std::uint16_t> units, bool wide) override {
    received.insert(received.end(), units.begin(), units.end());
    wide_units = wide;
    run_sizes.push_back(units.size());
  }
  std::size_t single_units = 0;
  std::vector<std::size_t> run_sizes;
};

struct RunCase {
  const char* name;
  int channel;
  std::uint8_t page;
  std::uint16_t address;
  // 32 bits wide because a whole page is 0x10000 units, one more than 16 bits hold; the count
  // register gets 0xFFFF for it.
  std::uint32_t units;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class Dma8237Runs : public Dma8237Test, public ::testing::WithParamInterface<RunCase> {};

// Works out the expected units one at a time from memory and compares them with what the runs
// delivered. The channel is unmasked before the request here, the reverse of the test above.
TEST_P(Dma8237Runs, RunsCarryTheUnitsOneByOneWouldInTheirOrder) {
  const RunCase& c = GetParam();
  const bool wide = c.channel >= 4;
  // A wide channel ignores the lowest page bit, as its page spans 128 KB.
  const std::uint32_t page_base = wide ? (c.page & 0xFEu) << 16 : std::uint32_t{c.page} << 16;
  const std::uint32_t page_bytes = wide ? 0x20000 : 0x10000;
  // Adding i >> 8 keeps the pattern from repeating every 256 bytes, so a run taken from the wrong
  // 256-byte block shows up.
  for (std::uint32_t i = 0; i < page_bytes; ++i) Memory()[page_base + i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  std::vector<std::uint16_t> expected;
  for (std::uint32_t i = 0; i < c.units; ++i) {
    // The address wraps inside its 16 bits; a wide unit is two bytes.
    const auto address = static_cast<std::uint16_t>(c.address + i);
    // With page 0x04 and address 0xFF00, unit 0x100 has address 0 and comes from 0x40000, not
    // 0x50000.
    const std::uint32_t at = page_base + (wide ? std::uint32_t{address} << 1 : address);
    expected.push_back(wide ? static_cast<std::uint16_t>(Memory()[at] | (Memory()[at + 1] << 8)) : Memory()[at]);
  }
  RunDevice device;
  const std::uint64_t moved_before = Dma().units_moved();
  Program(c.channel, platform::kDmaTransferFromMemory | 0x40, c.address, static_cast<std::uint16_t>(c.units - 1), c.page);
  Unmask(c.channel);
  Dma().SetRequest(c.channel, &device);
  EXPECT_EQ(device.received, expected);
  // The first unit alone brings the device up to the time; the rest in runs.
  EXPECT_EQ(device.single_units, 1u);
  EXPECT_GE(device.run_sizes.size(), 1u);
  EXPECT_EQ(device.terminal_counts, std::vector<int>{c.channel});
  // Wraps like the transfer itself: 0xFF00 + 0x300 leaves 0x0200, and a whole page ends where it
  // began.
  EXPECT_EQ(Dma().channel(c.channel).current_address, static_cast<std::uint16_t>(c.address + c.units));
  EXPECT_EQ(Dma().channel(c.channel).current_count, 0xFFFF);
  // The counter is compared as a difference, so units moved earlier do not matter.
  EXPECT_EQ(Dma().units_moved() - moved_before, c.units);
}

// The cases cross the 16-bit address end for bytes and for words, fill a page exactly, and use the
// shortest transfer that still leaves a run after the first unit.
INSTANTIATE_TEST_SUITE_P(Transfers, Dma8237Runs,
                         ::testing::Values(RunCase{"a whole 64 KB page", 1, 0x03, 0x0000, 0x10000},
                                           RunCase{"address wraps in the page", 3, 0x04, 0xFF00, 0x300},
                                           RunCase{"words wrap in 128 KB", 5, 0x06, 0xFF80, 0x100},
                                           RunCase{"two units", 0, 0x01, 0x1234, 2}),
                         prism::testing::ByCaseName());

TEST_F(Dma8237Test, WritesDeviceDataToMemoryAndWrapsInsideThePage) {
  RecordingDevice device;
  // Two bytes before the end of page 3: the address wraps to the page start.
  Program(3, platform::kDmaTransferToMemory | 0x40, 0xFFFE, 3, 0x03);
  Unmask(3);
  Dma().SetRequest(3, &device);
  EXPECT_EQ(Memory()[0x3FFFE], 0x00);
  EXPECT_EQ(Memory()[0x3FFFF], 0x01);
  EXPECT_EQ(Memory()[0x30000], 0x02);
  EXPECT_EQ(Memory()[0x30001], 0x03);
  // The byte after page 3 stays untouched: the address does not carry into the page.
  EXPECT_EQ(Memory()[0x40000], 0x00);
}

// Each request moves one block of four units and stops at terminal count; the second needs no new
// programming because address and count were reloaded.
TEST_F(Dma8237Test, AutoInitReloadsAndStaysUnmasked) {
  RecordingDevice device;
  Program(1, platform::kDmaTransferFromMemory | platform::kDmaModeAutoInit | 0x40, 0x1000, 3, 0x01);
  Unmask(1);
  Dma().SetRequest(1, &device);
  Dma().SetRequest(1, &device);
  EXPECT_EQ(device.received.size(), 8u);
  EXPECT_EQ(Dma().channel(1).current_address, 0x1000);
  EXPECT_FALSE(Dma().channel(1).masked);
}

// Starts at 0x12005, which holds 0x55, and walks to lower addresses.
TEST_F(Dma8237Test, DecrementModeMovesDown) {
  for (int i = 0; i < 8; ++i) Memory()[0x12000 + i] = static_cast<std::uint8_t>(0x50 + i);
  RecordingDevice device;
  Program(0, platform::kDmaTransferFromMemory | platform::kDmaModeDecrement | 0x40, 0x2005, 2, 0x01);
  Unmask(0);
  Dma().SetRequest(0, &device);
  EXPECT_EQ(device.received, (std::vector<std::uint16_t>{0x55, 0x54, 0x53}));
}

// Page 0xFF with address 0xFFF0 is 0xFFFFF0, far above 1 MB, so each unit reads as 0xFF.
TEST_F(Dma8237Test, AboveTheMegabyteReadsFloatingBus) {
  RecordingDevice device;
  Program(1, platform::kDmaTransferFromMemory | 0x40, 0xFFF0, 3, 0xFF);
  Unmask(1);
  Dma().SetRequest(1, &device);
  EXPECT_EQ(device.received, (std::vector<std::uint16_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Dma8237Test, DisabledControllerAndCascadeModeMoveNothing) {
  RecordingDevice device;
  Program(2, platform::kDmaTransferFromMemory | 0x40, 0, 0, 0);
  Out8(platform::kDmaStatusCommand, platform::kDmaCommandDisable);
  Unmask(2);
  Dma().SetRequest(2, &device);
  EXPECT_TRUE(device.received.empty());
  // Enabling the controller is enough to serve the request that was held back; a count of 0 moves
  // one unit.
  Out8(platform::kDmaStatusCommand, 0);
  EXPECT_EQ(device.received.size(), 1u);

  Program(6, platform::kDmaModeCascade, 0, 0, 0);
  Unmask(6);
  Dma().SetRequest(6, &device);
  // Still the one unit from channel 2: a channel in cascade mode hands the device nothing.
  EXPECT_EQ(device.received.size(), 1u);
}

TEST_F(Dma8237Test, MasterClearMasksEverything) {
  Out8(platform::kDmaClearMasks, 0);
  EXPECT_FALSE(Dma().channel(0).masked);
  Out8(platform::kDmaMasterClear, 0);
  for (int channel = 0; channel < 4; ++channel) EXPECT_TRUE(Dma().channel(channel).masked);
  // This port writes all four masks of the second controller at once: 0x05 is 0101b, so channels 4
  // and 6 are masked and 5 is open.
  Out8(0xDE, 0x05);
  EXPECT_TRUE(Dma().channel(4).masked);
  EXPECT_FALSE(Dma().channel(5).masked);
  EXPECT_TRUE(Dma().channel(6).masked);
}

TEST_F(Dma8237Test, InterruptControllerPortsStayThePics) {
  // The DMA controller's ports end at 0Fh and start again at 81h and C0h.
  Out8(platform::kPicMasterData, 0xB8);
  EXPECT_EQ(In8(platform::kPicMasterData), 0xB8);
  Out8(platform::kPicSlaveData, 0x9D);
  EXPECT_EQ(In8(platform::kPicSlaveData), 0x9D);
  Out8(platform::kPicMasterData, 0x00);
  Out8(platform::kPicSlaveData, 0x00);
  // These ports lie just outside the controller's ranges, and nothing answers there, which reads
  // as 0xFF.
  EXPECT_EQ(In8(0x10), 0xFF);
  EXPECT_EQ(In8(0x80), 0xFF);
  EXPECT_EQ(In8(0xE0), 0xFF);
}

}  // namespace
}  // namespace prism::testing
