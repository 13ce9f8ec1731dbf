#pragma once
// Sample data from the ScratchBuffer into the card's memory, by port I/O (one
// PokeCard per byte) or by DMA through the PC's DMA controller.

#include <cstdint>

namespace prism::player {

// Chosen by each load: DMA only when asked for and the DMA channel setting
// names a channel the card can use.
void SetUploadByDma(bool dma);
bool UploadByDma();

// The DMA path must make a 2-unit dummy transfer once after each reset
// before its first real one.
bool DmaPrimed();
void MarkDmaUnprimed();

// A DMA transfer whose terminal count does not come within this many status
// reads is given up; that upload and all later ones of the load go by port
// I/O instead, so that a card or controller that does not answer cannot hang
// the load.
inline constexpr std::uint32_t kDmaWaitReads = 1u << 20;
bool DmaFellBack();

// Copies length bytes (1..65,536; 0 stands for 65,536) from the start of the
// ScratchBuffer into card memory from address. invert flips bit 7 of every
// byte (unsigned 8-bit data becomes signed); sixteen_bit marks 16-bit data
// for DMA. The ScratchBuffer may be changed on the way.
void UploadSample(std::uint32_t address, std::uint32_t length, bool sixteen_bit, bool invert);

}  // namespace prism::player
