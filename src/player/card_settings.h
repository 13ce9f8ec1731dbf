#pragma once
// Where the sound card is: base port, GF1 interrupt, DMA channel, and the
// input bits of the mix control. Kept until changed; the defaults are the
// values at program start.

#include <cstdint>

#include "player/card_ports.h"

namespace prism::player {

void SetCardIrq(std::uint8_t irq);
void SetCardDma(std::uint8_t channel);
void SetCardPort(std::uint16_t port);
// Bit 0 of the mix control disables the line input, so it holds enable xor 1.
void SetLineIn(std::uint8_t enable);
// Bit 2 of the mix control turns the microphone on.
void SetMicIn(std::uint8_t enable);

std::uint8_t CardIrq();
std::uint8_t CardDma();
std::uint16_t CardPort();
// The line-in and microphone bits, to be or-ed into every mix control write.
std::uint8_t MixInputBits();

// The card sits at one of 210h, 220h, ..., 260h. With any other port setting
// (0 when ULTRASND is absent or malformed) the player treats the machine as
// having no card and makes no port or DMA access at all: port 0 and its
// neighbours belong to the DMA controller and the interrupt controllers.
bool CardPresent();
// The same test of a port setting.
constexpr bool IsCardPort(std::uint16_t port) {
  return port >= kFirstCardPort && port <= kLastCardPort && (port & 0x00F) == 0;
}
// The DMA channel is one that the card's DMA latch can name (1, 3, 5, 6, 7).
bool CardDmaUsable();
// The interrupt is one that the card's interrupt latch can name.
bool CardIrqUsable();

}  // namespace prism::player
