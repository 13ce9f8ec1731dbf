#pragma once
// The PC's two 8237 DMA controllers as the sample upload programs them:
// channels 0..3 move bytes, 4..7 move 16-bit words.

#include <array>
#include <cstdint>

namespace prism::player {

inline constexpr std::array<std::uint16_t, 8> kDmaAddressPort = {0x00, 0x02, 0x04, 0x06, 0xC0, 0xC4, 0xC8, 0xCC};
inline constexpr std::array<std::uint16_t, 8> kDmaCountPort = {0x01, 0x03, 0x05, 0x07, 0xC2, 0xC6, 0xCA, 0xCE};
inline constexpr std::array<std::uint16_t, 8> kDmaPagePort = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

// Per controller: the first serves channels 0..3, the second 4..7.
inline constexpr std::array<std::uint16_t, 2> kDmaStatusPort = {0x08, 0xD0};
inline constexpr std::array<std::uint16_t, 2> kDmaSingleMaskPort = {0x0A, 0xD4};
inline constexpr std::array<std::uint16_t, 2> kDmaModePort = {0x0B, 0xD6};
inline constexpr std::array<std::uint16_t, 2> kDmaClearFlipFlopPort = {0x0C, 0xD8};

// Single mask: channel number mod 4, with 04h set to mask it.
inline constexpr std::uint8_t kDmaMaskOn = 0x04;
// Mode: single transfer, address increment, memory to device (read
// transfer), plus the channel number mod 4.
inline constexpr std::uint8_t kDmaModeSingleRead = 0x48;

inline constexpr std::uint8_t DmaChannelBit(std::uint8_t channel) {
  return static_cast<std::uint8_t>(1u << (channel % 4));
}
inline constexpr std::uint8_t DmaController(std::uint8_t channel) { return channel < 4 ? 0 : 1; }

}  // namespace prism::player
