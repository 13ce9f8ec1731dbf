#pragma once
// What the machine's ULTRASND value says about the card it has: the base
// port from the first field, the playback DMA channel from the second and the
// GF1 IRQ from the fourth (port,playback DMA,record DMA,GF1 IRQ,MIDI IRQ).

#include <cstdint>
#include <optional>
#include <string_view>

namespace prism::platform {

struct Gf1Config {
  std::uint16_t base_port = 0x220;
  // 0 when the field is missing or names a channel the DMA latch cannot select.
  std::uint8_t dma_channel = 0;
  // 0 when the field is missing or names a line the IRQ latch cannot select.
  std::uint8_t irq = 0;
};

// Nothing when the first field is not a base port 2x0 (x = 1..6): the
// machine then has no card at all.
std::optional<Gf1Config> ParseUltrasnd(std::string_view value);

// The 2xB latch codes that select a DMA channel or an IRQ line; 0 for none.
std::uint8_t DmaLatchCode(std::uint8_t channel);
std::uint8_t IrqLatchCode(std::uint8_t irq);

}  // namespace prism::platform
