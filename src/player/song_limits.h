#pragma once
// The bounds of the song model. Every loader checks what it reads from a
// file against these before it writes the model.

#include <cstdint>

namespace prism::player {

inline constexpr std::uint16_t kMaxChannels = 32;      // 5-bit channel field of a packed cell
inline constexpr std::uint16_t kMaxPatterns = 256;
inline constexpr std::uint16_t kMaxRows = 256;
inline constexpr std::uint16_t kMaxOrders = 256;
inline constexpr std::uint16_t kMaxInstruments = 128;
inline constexpr std::uint16_t kMaxXmSamples = 16;

// Card memory: 1 MB in four banks of 256 KB. A 16-bit voice cannot address
// across a bank, which is why the XM placement keeps 16-bit data inside one.
inline constexpr std::uint32_t kCardBankBytes = 262'144;
inline constexpr std::uint16_t kCardBanks = 4;
inline constexpr std::uint32_t kCardMemoryBytes = kCardBankBytes * kCardBanks;

}  // namespace prism::player
