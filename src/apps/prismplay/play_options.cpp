/*
 * Turns the argument list into a PlayOptions or one error message, and holds the help text.
 * ParsePlayOptions walks the arguments once, checking each value as it is read, and tests
 * combinations of options only after the walk, so their order does not matter. The first problem
 * ends the parse, and no half-filled options reach the caller. AudibleChannels later reduces the
 * mute and solo choices to one mask.
 */
#include "apps/prismplay/play_options.h"

#include <charconv>
#include <cmath>

namespace prism::prismplay {

const char* const kPlayUsageLine = "usage: prismplay [options] [--] FILE...  (prismplay --help for more)\n";

// The ranges and defaults quoted here are plain text: they have to be changed together with the
// checks in ParsePlayOptions and the initial values in PlayOptions.
const char* const kPlayHelp =
    "usage: prismplay [options] [--] FILE...\n"
    "Plays MOD, S3M and XM modules through Prism's player and emulated sound card.\n"
    "\n"
    "  (no option)        play the files in order to the sound device; keys:\n"
    "                     space pause, left/right previous/next order,\n"
    "                     Shift+left/right back/forward 10 s, n/p or PgDn/PgUp\n"
    "                     next/previous file, up/down or tab choose a channel,\n"
    "                     m mute it, s solo it, 1-9 and 0 mute channels 1-10,\n"
    "                     i instruments and song message, +/- volume, q quit\n"
    "  --out FILE         render the module in virtual time into FILE; the ending\n"
    "                     gives the format: .wav (16-bit), .24.wav, .float.wav,\n"
    "                     .flac (16-bit), .24.flac, .ogg (Vorbis)\n"
    "  --wav FILE         the same as --out\n"
    "  --force            let --out replace an existing file\n"
    "  --rate N           output rate of --out, 8000 to 192000 (default 44100)\n"
    "  --loops N          play until the song has looped N times (default 1),\n"
    "                     0 forever (live play only)\n"
    "  --seconds S        play S seconds instead (at most 86400)\n"
    "  --shuffle          play the files in a random order\n"
    "  --repeat           start the list again after its last file\n"
    "  --quiet            print nothing but errors\n"
    "  --info             print the module's title, type, tracker, length, size,\n"
    "                     instruments and samples\n"
    "  --json             with --info: the same as JSON\n"
    "  --rows             print one line per started row: seconds, order, pattern,\n"
    "                     row, speed, tempo (tab-separated), in virtual time\n"
    "  --mute LIST        mute channels, e.g. 0,3,5 (counted from 0)\n"
    "  --solo CH          hear channel CH alone\n"
    "  --start-order N    start at order position N\n"
    "  --amplification N  volume table factor (N + 16) / 64; 255 (default): by the\n"
    "                     song's channel count\n"
    "  --spread S         stereo spread of left and right channels, -128..127\n"
    "                     (default 36)\n"
    "  --card-timer       drive the ticks from the card's timer (1,250 a second)\n"
    "  --gain DB          output level in dB, -60 to 24 (default -10: no module of the\n"
    "                     comparison corpus clips); above full scale a gentle\n"
    "                     limiter turns peaks down instead of clipping them\n"
    "  --exact-tempo      tick at exactly tempo x 2 / 5 a second, as other players do,\n"
    "                     instead of the player's whole number of ticks a second\n"
    "  --poke-upload      upload the samples through the card's ports, not by DMA\n"
    "  --version          the program's version\n"
    "  --help             this text\n"
    "Options take their value as --NAME VALUE or --NAME=VALUE; -- ends the options.\n";

namespace {

// The whole text must be a number that fits T: "12x", an empty text, a leading space or a leading
// plus sign all fail. With "12x" value has already become 12, so callers must not use it after a
// failure.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc{} && result.ptr == end;
}

// The limit of 32 keeps the shifts in AudibleChannels within their 32-bit mask. On failure channel
// is left as it was.
bool ParseChannel(const std::string& text, std::uint8_t& channel) {
  unsigned value = 0;
  if (!ParseNumber(text, value) || value >= 32) return false;
  channel = static_cast<std::uint8_t>(value);
  return true;
}

// A name listed here refuses an attached value; it still needs its own branch in ParsePlayOptions
// to have an effect.
bool IsFlag(const std::string& name) {
  for (const char* flag : {"--help", "-h", "--info", "--json", "--rows", "--card-timer", "--force", "--quiet",
                           "--shuffle", "--repeat", "--version", "--poke-upload"}) {
    if (name == flag) return true;
  }
  return false;
}

}  // namespace

// When an option is given twice the later value wins, so --loops 2 --loops 3 plays three loops;
// --mute instead adds to the channels already listed.
ParsedOptions ParsePlayOptions(const std::vector<std::string>& arguments) {
  PlayOptions options;
  auto fail = [](std::string message) { return ParsedOptions{std::nullopt, std::move(message)}; };
  bool only_files = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string arg = arguments[i];
    // A lone dash and an empty argument count as file names. After -- so does everything else,
    // which lets a file called -song.mod be named.
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    // --opt=value is --opt value.
    std::optional<std::string> attached;
    // The split is at the first equals sign, so --out=a=b.wav names the file a=b.wav. With nothing
    // after the sign the value is attached but empty, which is not the same as having none.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      attached = arg.substr(equals + 1);
      arg.resize(equals);
    }
    // The flag branches below do not look at attached, so without this test --info=1 would pass
    // with its 1 ignored.
    if (IsFlag(arg)) {
      if (attached) return fail(arg + " takes no value");
    }
    // Takes the attached value, or else the next argument, moving the loop's own index past it; it
    // must therefore be called once per option at most. The next argument is taken even when it
    // starts with a dash, which is what makes --spread -20 work.
    auto value = [&](std::string& out) {
      if (attached) {
        out = *attached;
        return true;
      }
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
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--rows") {
      options.rows = true;
    } else if (arg == "--card-timer") {
      options.card_timer = true;
    } else if (arg == "--exact-tempo") {
      options.exact_tempo = true;
    } else if (arg == "--gain") {
      double gain = 0;
      // The range is written as a negated "inside" test because from_chars accepts "nan", and a
      // NaN would slip through "below -60 or above 24".
      if (!value(text) || !ParseNumber(text, gain) || !(gain >= -60 && gain <= 24)) {
        return fail("--gain needs a level in dB from -60 to 24");
      }
      options.gain_db = gain;
    } else if (arg == "--poke-upload") {
      options.poke_upload = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--shuffle") {
      options.shuffle = true;
    } else if (arg == "--repeat") {
      options.repeat = true;
    } else if (arg == "--wav" || arg == "--out") {
      if (!value(text) || text.empty()) return fail(arg + " needs a file name");
      options.out_file = text;
    } else if (arg == "--rate") {
      // The number goes straight into options, out of range or not; that does no harm, since fail
      // returns without the options.
      if (!value(text) || !ParseNumber(text, options.rate_hz) || options.rate_hz < 8'000 ||
          options.rate_hz > 192'000) {
        return fail("--rate needs a rate from 8000 to 192000");
      }
    } else if (arg == "--loops") {
      // A count of 0 passes here and is judged after the loop, since --seconds may still follow.
      if (!value(text) || !ParseNumber(text, options.loops) || options.loops > 254) {
        return fail("--loops needs a count from 0 (forever) to 254");
      }
    } else if (arg == "--seconds") {
      double seconds = 0;
      if (!value(text) || !ParseNumber(text, seconds) || !(seconds > 0) || seconds > kMostSeconds) {
        return fail("--seconds needs a time above 0 and at most 86400 (a day)");
      }
      options.seconds = seconds;
    } else if (arg == "--mute") {
      if (!value(text)) return fail("--mute needs a list of channels");
      std::size_t start = 0;
      // For "0,3,5" start goes 0, 2, 4 and then 6, past the end. The test is <= so that the empty
      // piece after a trailing comma is looked at too: "3," is refused, as is an empty list.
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
      // Parsed wide and narrowed only after the range test, so 256 is refused instead of wrapping
      // to 0.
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
    } else {
      return fail("unknown option " + arg);
    }
  }
  // Help and version need no file, so they return before the checks that ask for one.
  if (options.help || options.version) return {options, {}};
  if (options.files.empty()) return fail("no module file given");
  const bool renders = options.out_file || options.rows;
  if (renders && options.files.size() > 1) return fail("--out and --rows take one module file");
  // A render has to end somewhere: --loops 0 passes only with a time limit, as in --loops 0
  // --seconds 30.
  if (renders && options.loops == 0 && !options.seconds) {
    return fail("--loops 0 (forever) cannot be rendered; give --seconds");
  }
  if (options.json && !options.info) return fail("--json goes with --info");
  return {options, {}};
}

std::uint32_t AudibleChannels(const PlayOptions& options) {
  // Solo overrides the mute list, even for a channel that is in it: solo 2 gives 0x4, while muting
  // 0 and 3 gives 0xFFFFFFF6.
  if (options.solo) return 1u << *options.solo;
  std::uint32_t mask = 0xFFFF'FFFFu;
  for (const std::uint8_t channel : options.muted) mask &= ~(1u << channel);
  return mask;
}

}  // namespace prism::prismplay
