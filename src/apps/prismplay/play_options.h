#pragma once
// prismplay's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prism::prismplay {

struct PlayOptions {
  std::string file;
  std::optional<std::string> wav_file;
  std::uint32_t rate_hz = 44'100;
  std::uint32_t loops = 1;
  std::optional<double> seconds;
  bool info = false;
  bool rows = false;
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
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  std::optional<PlayOptions> options;
  std::string error;  // when options is empty
};

ParsedOptions ParsePlayOptions(const std::vector<std::string>& arguments);

extern const char* const kPlayUsage;

// The channel mask to apply: bit c set for a channel to be heard.
std::uint32_t AudibleChannels(const PlayOptions& options);

}  // namespace prism::prismplay
