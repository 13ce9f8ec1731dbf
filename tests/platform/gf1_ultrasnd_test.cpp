/*
 * Checks how an ULTRASND value becomes a card setup, first by calling ParseUltrasnd on a table of
 * strings, then by booting a machine and probing its ports. The parse cases need no machine. The
 * machine tests start from the one their fixture boots, and a changed setting takes effect through
 * Reboot, so they fetch the card only after that call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/gf1.h"
#include "platform/gf1_ultrasnd.h"
#include "platform/machine.h"
#include "platform/port_bus.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

// The port, dma and irq fields are compared only when has_card is true; rows without a card fill
// them with zeros.
struct UltrasndCase {
  const char* value;
  bool has_card;
  std::uint16_t port;
  std::uint8_t dma;
  std::uint8_t irq;
};

class UltrasndParse : public ::testing::TestWithParam<UltrasndCase> {};

TEST_P(UltrasndParse, GivesPortDmaAndIrq) {
  const UltrasndCase& c = GetParam();
  const std::optional<Gf1Config> config = ParseUltrasnd(c.value);
  // Must be an ASSERT: a mismatch has to end the test before config is dereferenced below.
  ASSERT_EQ(config.has_value(), c.has_card) << c.value;
  if (!c.has_card) return;
  EXPECT_EQ(config->base_port, c.port) << c.value;
  EXPECT_EQ(config->dma_channel, c.dma) << c.value;
  EXPECT_EQ(config->irq, c.irq) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, UltrasndParse,
    ::testing::Values(UltrasndCase{"220,1,1,11,7", true, 0x220, 1, 11}, UltrasndCase{"240,5,5,7,7", true, 0x240, 5, 7},
                      UltrasndCase{"210,3,3,2,2", true, 0x210, 3, 2}, UltrasndCase{"260,7,6,15,5", true, 0x260, 7, 15},
                      // Fields the latches cannot select give no setting, but the card is there.
                      UltrasndCase{"220,2,1,4,7", true, 0x220, 0, 0}, UltrasndCase{"220", true, 0x220, 0, 0},
                      UltrasndCase{"230,1,1", true, 0x230, 1, 0},
                      // No valid port: no card.
                      UltrasndCase{"200,1,1,11,7", false, 0, 0, 0}, UltrasndCase{"270,1,1,11,7", false, 0, 0, 0},
                      UltrasndCase{"225,1,1,11,7", false, 0, 0, 0}, UltrasndCase{"", false, 0, 0, 0},
                      UltrasndCase{"2x0,1,1,11,7", false, 0, 0, 0}, UltrasndCase{"22,1,1,11,7", false, 0, 0, 0},
                      UltrasndCase{"none", false, 0, 0, 0}),
    [](const auto& info) {
      const char* value = info.param.value;
      return *value != '\0' ? prism::testing::CaseName("Value ", value) : std::string("Empty");
    });

class MachineCard : public testing::MachineTest {};

TEST_F(MachineCard, DefaultEnvironmentGivesCardAt220) {
  Gf1* card = TheMachine().Card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->config().base_port, 0x220);
  EXPECT_EQ(card->config().dma_channel, 1);
  EXPECT_EQ(card->config().irq, 11);
  // 3x2 reads back the voice it selects.
  Out8(0x322, 0x15);
  EXPECT_EQ(In8(0x322), 0x15);
}

TEST_F(MachineCard, CardAnswersAtThePortUltrasndNames) {
  MachineSettings settings = DefaultSettings();
  settings.ultrasnd = "240,5,5,7,7";
  Reboot(settings);
  ASSERT_NE(TheMachine().Card(), nullptr);
  // Voice select sits 102h above the base, so a base of 240h puts it at 342h. The address for base
  // 220h, 322h, then has to read FFh, as no device answers there.
  Out8(0x342, 0x07);
  EXPECT_EQ(In8(0x342), 0x07);
  Out8(0x322, 0x07);
  EXPECT_EQ(In8(0x322), 0xFF);
}

TEST_F(MachineCard, InvalidPortLeavesNoCardAndNoPort) {
  MachineSettings settings = DefaultSettings();
  settings.ultrasnd = "280,1,1,11,7";
  Reboot(settings);
  EXPECT_EQ(TheMachine().Card(), nullptr);
  // Nine bases, 200h to 280h. The 3 written first would read back from a card's voice select, so
  // FFh shows that nothing took it.
  for (std::uint16_t base = 0x200; base <= 0x280; base += 0x10) {
    Out8(static_cast<std::uint16_t>(base + 0x102), 0x03);
    EXPECT_EQ(In8(static_cast<std::uint16_t>(base + 0x102)), 0xFF) << std::hex << base;
    EXPECT_EQ(In8(static_cast<std::uint16_t>(base + 0x006)), 0xFF) << std::hex << base;
  }
  // The DMA controller is there whatever the card.
  Out8(0x0C, 0);
  // The write to 0Ch resets the byte flip-flop, so 1234h goes in low byte first; the second reset
  // makes the reads start at the low byte too.
  Out8(0x02, 0x34);
  Out8(0x02, 0x12);
  Out8(0x0C, 0);
  EXPECT_EQ(In8(0x02), 0x34);
  EXPECT_EQ(In8(0x02), 0x12);
}

}  // namespace
}  // namespace prism::platform
