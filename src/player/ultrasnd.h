#pragma once
// The ULTRASND environment variable: port,playback DMA,record DMA,GF1
// interrupt,MIDI interrupt, for example 220,1,1,11,7.
//
// The original read fixed character positions and trusted the form. Here a
// value that does not name a setting the card can have gives 0 for that
// setting: the port character must be 1 to 6, the DMA channel one of 1, 3,
// 5, 6, 7, the interrupt one of 2, 3, 5, 7, 11, 12, 15. A field may end the
// value. A port of 0 then means "no card" (see CardPresent).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace prism::player {

// At most this many characters of the value are looked at.
inline constexpr std::size_t kUltrasndValueChars = 12;

struct UltrasndSettings {
  std::uint16_t port = 0;
  std::uint8_t dma = 0;
  std::uint8_t irq = 0;
};

// The value of the first entry named exactly ULTRASND (case included) in a
// DOS environment block, cut to kUltrasndValueChars characters.
std::optional<std::string> FindUltrasnd(std::span<const std::uint8_t> environment_block);
UltrasndSettings ParseUltrasnd(std::string_view value);

// Each looks the variable up in the machine's environment at every call and
// returns 0 when it is absent or names nothing the card can use.
std::uint8_t UltrasndIrq();
std::uint8_t UltrasndDma();
std::uint16_t UltrasndPort();

}  // namespace prism::player
