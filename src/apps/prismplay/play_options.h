#pragma once
// prismplay's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prism::prismplay {

struct PlayOptions {
  std::vector<std::string> files;
  // --out (or its older name --wav): the file to render into; its ending
  // says the format.
  std::optional<std::string> out_file;
  bool force = false;
  std::uint32_t rate_hz = 44'100;
  // 0: play forever (live play only).
  std::uint32_t loops = 1;
  std::optional<double> seconds;
  bool info = false;
  bool json = false;
  bool rows = false;
  bool quiet = false;
  bool shuffle = false;
  bool repeat = false;
  std::vector<std::uint8_t> muted;
  std::optional<std::uint8_t> solo;
  std::uint16_t start_order = 0;
  // 255: by the song's channel count.
  std::uint8_t amplification = 255;
  std::int8_t spread = 36;
  bool card_timer = false;
  // The card's master gain in dB; the default headroom when not given.
  std::optional<double> gain_db;
  bool exact_tempo = false;
  // Samples go to the card by DMA, in blocks; --poke-upload writes them a
  // byte at a time through the card's ports, as a card without DMA takes
  // them (the same sound, a far slower start).
  bool poke_upload = false;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  std::optional<PlayOptions> options;
  std::string error;  // when options is empty
};

ParsedOptions ParsePlayOptions(const std::vector<std::string>& arguments);

// The whole help, and the one line shown with a usage error.
extern const char* const kPlayHelp;
extern const char* const kPlayUsageLine;

// The longest --seconds, a day: far beyond any song, short of any overflow.
inline constexpr double kMostSeconds = 86'400;

// The channel mask to apply: bit c set for a channel to be heard.
std::uint32_t AudibleChannels(const PlayOptions& options);

}  // namespace prism::prismplay
