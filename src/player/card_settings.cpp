/*
 * Keeps the card's port, interrupt, DMA channel and mix input bits in file-local variables. The
 * setters store port, interrupt and channel unchecked; the predicates judge the current values
 * each time they are asked.
 */
#include "player/card_settings.h"

#include "player/card_ports.h"

namespace prism::player {

namespace {
std::uint16_t card_port = 0x220;
std::uint8_t card_irq = 0;
std::uint8_t card_dma = 0;
std::uint8_t line_in_bit = kMixLineInOff;
std::uint8_t mic_bit = 0;
}  // namespace

void SetCardIrq(std::uint8_t irq) { card_irq = irq; }
void SetCardDma(std::uint8_t channel) { card_dma = channel; }
void SetCardPort(std::uint16_t port) { card_port = port; }
void SetLineIn(std::uint8_t enable) { line_in_bit = static_cast<std::uint8_t>((enable ^ 1) & kMixLineInOff); }
void SetMicIn(std::uint8_t enable) { mic_bit = static_cast<std::uint8_t>((enable << 2) & kMixMicOn); }

std::uint8_t CardIrq() { return card_irq; }
std::uint8_t CardDma() { return card_dma; }
std::uint16_t CardPort() { return card_port; }
std::uint8_t MixInputBits() { return static_cast<std::uint8_t>(line_in_bit | mic_bit); }

bool CardPresent() { return IsCardPort(card_port); }

// The size test comes first so that a channel beyond the table is not used as an index.
bool CardDmaUsable() { return card_dma < kDmaLatch.size() && kDmaLatch[card_dma] != 0; }
bool CardIrqUsable() { return card_irq < kIrqLatch.size() && kIrqLatch[card_irq] != 0; }

}  // namespace prism::player
