#include "player/sample_upload.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/interrupts.h"
#include "platform/port_bus.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/card_settings.h"
#include "player/dma_controller_ports.h"
#include "player/scratch_buffer.h"
#include "player/song_limits.h"

namespace prism::player {

namespace {

bool upload_by_dma = false;
bool dma_primed = false;
bool dma_fell_back = false;

void UploadByPorts(std::span<std::uint8_t> data, std::uint32_t address, bool invert) {
  if (invert) {
    for (std::uint8_t& byte : data) byte ^= 0x80;
  }
  for (std::uint8_t byte : data) PokeCard(address++, byte);
}

// Programs the controller for `units` units from a physical address. The
// 8237 moves one unit more than its count register says, so the count loaded
// is units - 1: the transfer ends exactly at the rounded length and never
// spills past a sample's guard bytes onto a neighbour.
void ProgramController(std::uint8_t channel, std::uint32_t physical, std::uint32_t units) {
  const std::uint8_t controller = DmaController(channel);
  const std::uint8_t low_bits = channel % 4;
  const std::uint32_t address = channel >= 4 ? physical >> 1 : physical;
  const std::uint32_t count = units - 1;
  platform::Out8(kDmaSingleMaskPort[controller], static_cast<std::uint8_t>(kDmaMaskOn | low_bits));
  platform::Out8(kDmaClearFlipFlopPort[controller], 0);
  platform::Out8(kDmaModePort[controller], static_cast<std::uint8_t>(kDmaModeSingleRead + low_bits));
  platform::Out8(kDmaAddressPort[channel], static_cast<std::uint8_t>(address & 0xFF));
  platform::Out8(kDmaAddressPort[channel], static_cast<std::uint8_t>((address >> 8) & 0xFF));
  platform::Out8(kDmaCountPort[channel], static_cast<std::uint8_t>(count & 0xFF));
  platform::Out8(kDmaCountPort[channel], static_cast<std::uint8_t>((count >> 8) & 0xFF));
  platform::Out8(kDmaPagePort[channel], static_cast<std::uint8_t>((physical >> 16) & 0xFF));
  platform::Out8(kDmaSingleMaskPort[controller], low_bits);
}

bool WaitTerminalCount(std::uint8_t channel) {
  const std::uint16_t status = kDmaStatusPort[DmaController(channel)];
  for (std::uint32_t reads = 0; reads < kDmaWaitReads; ++reads) {
    if (platform::In8(status) & DmaChannelBit(channel)) return true;
  }
  // Leave the channel masked, so that a late request moves nothing.
  platform::Out8(kDmaSingleMaskPort[DmaController(channel)], static_cast<std::uint8_t>(kDmaMaskOn | (channel % 4)));
  return false;
}

void AcknowledgeCardDma() {
  ReadRegister8(kDramDmaControl);
  ReadCardPort(kGf1IrqStatus);
}

std::uint8_t DmaControlBase(std::uint8_t channel) {
  return static_cast<std::uint8_t>(kDmaGo | kDmaTerminalCountIrq | (channel & kDmaSixteenBitChannel));
}

bool PrimeDma(std::uint8_t channel) {
  dma_primed = true;
  platform::InterruptsOff guard;
  AcknowledgeCardDma();
  // Two units from physical address 0 to card address 0: whatever lands
  // there is overwritten by the first sample.
  const std::uint8_t controller = DmaController(channel);
  const std::uint8_t low_bits = channel % 4;
  platform::Out8(kDmaSingleMaskPort[controller], static_cast<std::uint8_t>(kDmaMaskOn | low_bits));
  platform::Out8(kDmaClearFlipFlopPort[controller], 0);
  platform::Out8(kDmaModePort[controller], static_cast<std::uint8_t>(kDmaModeSingleRead + low_bits));
  platform::Out8(kDmaAddressPort[channel], 0);
  platform::Out8(kDmaAddressPort[channel], 0);
  platform::Out8(kDmaCountPort[channel], 1);
  platform::Out8(kDmaCountPort[channel], 0);
  platform::Out8(kDmaPagePort[channel], 0);
  platform::Out8(kDmaSingleMaskPort[controller], low_bits);
  WriteRegister16(kDmaStartAddress, 0);
  WriteRegister8(kDramDmaControl, DmaControlBase(channel));
  const bool done = WaitTerminalCount(channel);
  AcknowledgeCardDma();
  return done;
}

// One transfer of `length` (even, 2..65,536) bytes from the start of the
// ScratchBuffer; it does not cross a 256 KB bank of card memory.
void TransferOnce(std::uint32_t address, std::uint32_t length, bool sixteen_bit, bool invert) {
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  if (!dma_fell_back) {
    const std::uint8_t channel = CardDma();
    bool done = false;
    {
      platform::InterruptsOff guard;
      AcknowledgeCardDma();
      const std::uint32_t units = channel >= 4 ? length / 2 : length;
      ProgramController(channel, ScratchBuffer.physical_address(), units);
      const std::uint32_t card_address = channel >= 4 ? Translate16BitAddress(address) : address;
      WriteRegister16(kDmaStartAddress, static_cast<std::uint16_t>((card_address >> 4) & 0xFFFF));
      WriteRegister8(kDramDmaControl, static_cast<std::uint8_t>(DmaControlBase(channel) |
                                                                 (sixteen_bit ? kDmaSixteenBitData : 0) |
                                                                 (invert ? kDmaInvertBit7 : 0)));
      done = WaitTerminalCount(channel);
      AcknowledgeCardDma();
    }
    if (done) return;
    dma_fell_back = true;
  }
  UploadByPorts(scratch.first(length), address, invert);
}

// Splits at a 256 KB boundary of card memory: a transfer cannot cross one.
void TransferInBanks(std::uint32_t address, std::uint32_t length, bool sixteen_bit, bool invert) {
  const std::uint32_t in_bank = address % kCardBankBytes;
  if (in_bank + length > kCardBankBytes) {
    const std::uint32_t part = kCardBankBytes - in_bank;
    TransferOnce(address, part, sixteen_bit, invert);
    // The rest moves to the start of the buffer in 4-byte steps, as the
    // original's doubleword copy did; the bytes moved stay inside the buffer.
    const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
    const std::uint32_t rest = length - part;
    const std::uint32_t moved = std::min<std::uint32_t>((rest + 3) / 4 * 4, kScratchBytes - part);
    std::memmove(scratch.data(), scratch.data() + part, moved);
    TransferOnce(address + part, rest, sixteen_bit, invert);
    return;
  }
  TransferOnce(address, length, sixteen_bit, invert);
}

void UploadWithDma(std::uint32_t address, std::uint32_t length, bool sixteen_bit, bool invert) {
  const std::uint8_t channel = CardDma();
  if (!dma_primed && !PrimeDma(channel)) dma_fell_back = true;
  // Both controllers move whole words at best: the length goes up to even.
  // With the count loaded as units - 1, even 65,536 bytes are one transfer
  // (count FFFFh); a tail transfer at address + 65,532 could not be placed,
  // as the card's DMA start address has no bits below 16-byte units.
  length = (length + 1) & ~std::uint32_t{1};
  TransferInBanks(address, length, sixteen_bit, invert);
}

}  // namespace

void SetUploadByDma(bool dma) {
  upload_by_dma = dma;
  dma_fell_back = false;
}
bool UploadByDma() { return upload_by_dma; }
bool DmaPrimed() { return dma_primed; }
void MarkDmaUnprimed() { dma_primed = false; }
bool DmaFellBack() { return dma_fell_back; }

void UploadSample(std::uint32_t address, std::uint32_t length, bool sixteen_bit, bool invert) {
  if (!CardPresent()) return;
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  if (scratch.size() < kScratchBytes) return;
  if (length == 0 || length > kScratchBytes) length = kScratchBytes;
  if (upload_by_dma && CardDmaUsable()) {
    UploadWithDma(address, length, sixteen_bit, invert);
  } else {
    UploadByPorts(scratch.first(length), address, invert);
  }
}

}  // namespace prism::player
