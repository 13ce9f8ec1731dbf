#include "apps/prismplay/play_options.h"

#include <charconv>
#include <cmath>

namespace prism::prismplay {

const char* const kPlayUsage =
    "usage: prismplay [options] FILE\n"
    "Plays a MOD, S3M or XM module through Prism's player and emulated sound card.\n"
    "\n"
    "  (no option)        play to the sound device; keys: space pause, left/right\n"
    "                     previous/next order, 1-9 and 0 mute channels 0-9,\n"
    "                     +/- master volume, q or Escape quit\n"
    "  --wav OUT          render to a 16-bit stereo WAV file in virtual time\n"
    "  --rate N           output rate of --wav (default 44100)\n"
    "  --loops N          render until the song has looped N times (default 1)\n"
    "  --seconds S        render S seconds instead\n"
    "  --info             print the module's title, type, counts, instruments and samples\n"
    "  --rows             print one line per started row: seconds, order, pattern, row,\n"
    "                     speed, tempo (tab-separated), rendering in virtual time\n"
    "  --mute LIST        mute channels, e.g. 0,3,5 (counted from 0)\n"
    "  --solo CH          hear channel CH alone\n"
    "  --start-order N    start at order position N\n"
    "  --amplification N  volume table factor (N + 16) / 64; 255 (default) by channel count\n"
    "  --spread S         stereo spread of left and right channels, -128..127 (default 36)\n"
    "  --card-timer       drive the ticks from the card's timer (1,250 a second)\n"
    "  --gain DB          output level in dB, -60 to 24 (default -10: no module of the\n"
    "                     comparison corpus clips); above full scale a gentle\n"
    "                     limiter turns peaks down instead of clipping them\n"
    "  --exact-tempo      tick at exactly tempo x 2 / 5 a second, as other players do,\n"
    "                     instead of the player's whole number of ticks a second\n"
    "  --help             this text\n"
    "  --version          print the version\n";

namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc{} && result.ptr == end;
}

bool ParseChannel(const std::string& text, std::uint8_t& channel) {
  unsigned value = 0;
  if (!ParseNumber(text, value) || value >= 32) return false;
  channel = static_cast<std::uint8_t>(value);
  return true;
}

}  // namespace

ParsedOptions ParsePlayOptions(const std::vector<std::string>& arguments) {
  PlayOptions options;
  auto fail = [](std::string message) { return ParsedOptions{std::nullopt, std::move(message)}; };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) return false;
      out = arguments[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--info") {
      options.info = true;
    } else if (arg == "--rows") {
      options.rows = true;
    } else if (arg == "--card-timer") {
      options.card_timer = true;
    } else if (arg == "--exact-tempo") {
      options.exact_tempo = true;
    } else if (arg == "--gain") {
      double gain = 0;
      if (!value(text) || !ParseNumber(text, gain) || !(gain >= -60 && gain <= 24)) {
        return fail("--gain needs a level in dB from -60 to 24");
      }
      options.gain_db = gain;
    } else if (arg == "--wav") {
      if (!value(text)) return fail("--wav needs a file name");
      options.wav_file = text;
    } else if (arg == "--rate") {
      if (!value(text) || !ParseNumber(text, options.rate_hz) || options.rate_hz < 8'000 ||
          options.rate_hz > 192'000) {
        return fail("--rate needs a rate from 8000 to 192000");
      }
    } else if (arg == "--loops") {
      if (!value(text) || !ParseNumber(text, options.loops) || options.loops < 1 || options.loops > 254) {
        return fail("--loops needs a count from 1 to 254");
      }
    } else if (arg == "--seconds") {
      double seconds = 0;
      if (!value(text) || !ParseNumber(text, seconds) || !(seconds > 0) || seconds > 86'400) {
        return fail("--seconds needs a time above 0");
      }
      options.seconds = seconds;
    } else if (arg == "--mute") {
      if (!value(text)) return fail("--mute needs a list of channels");
      std::size_t start = 0;
      while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::uint8_t channel = 0;
        if (!ParseChannel(text.substr(start, comma - start), channel)) {
          return fail("--mute takes channel numbers 0 to 31, separated by commas");
        }
        options.muted.push_back(channel);
        start = comma + 1;
      }
    } else if (arg == "--solo") {
      std::uint8_t channel = 0;
      if (!value(text) || !ParseChannel(text, channel)) return fail("--solo needs a channel number 0 to 31");
      options.solo = channel;
    } else if (arg == "--start-order") {
      if (!value(text) || !ParseNumber(text, options.start_order) || options.start_order > 255) {
        return fail("--start-order needs an order position 0 to 255");
      }
    } else if (arg == "--amplification") {
      unsigned amplification = 0;
      if (!value(text) || !ParseNumber(text, amplification) || amplification > 255) {
        return fail("--amplification needs a value 0 to 255");
      }
      options.amplification = static_cast<std::uint8_t>(amplification);
    } else if (arg == "--spread") {
      int spread = 0;
      if (!value(text) || !ParseNumber(text, spread) || spread < -128 || spread > 127) {
        return fail("--spread needs a value -128 to 127");
      }
      options.spread = static_cast<std::int8_t>(spread);
    } else if (!arg.empty() && arg[0] == '-') {
      return fail("unknown option " + arg);
    } else if (options.file.empty()) {
      options.file = arg;
    } else {
      return fail("one module file at a time");
    }
  }
  if (options.file.empty() && !options.help && !options.version) return fail("no module file given");
  return {options, {}};
}

std::uint32_t AudibleChannels(const PlayOptions& options) {
  if (options.solo) return 1u << *options.solo;
  std::uint32_t mask = 0xFFFF'FFFFu;
  for (const std::uint8_t channel : options.muted) mask &= ~(1u << channel);
  return mask;
}

}  // namespace prism::prismplay
