/*
 * Turns the command line into a PrismOptions or one error message, and holds the help text.
 * ParsePrismOptions starts from the defaults, walks the arguments once from left to right and
 * stops at the first it cannot accept. A repeated option overwrites its earlier value. The checks
 * on the recording's file name and on options that exclude each other wait until the whole line is
 * read, so the order of the arguments does not matter to them.
 */
#include "apps/prism/options.h"

#include <charconv>

namespace prism::apps {

namespace {

// Accepts the text only if all of it is one decimal number that fits 32 bits. "70" passes; "70a"
// stops at the letter, so ptr falls short of end. An empty text, a sign, a leading blank or an
// overflow also gives false.
bool ParseNumber(const std::string& text, std::uint32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && ptr == end;
}

}  // namespace

// The defaults and ranges named here are plain text: a change to PrismOptions or to the checks in
// ParsePrismOptions has to be made here too.
std::string PrismUsage() {
  return "Usage: prism [OPTIONS]\n"
         "Watch the show in a window with sound; Escape ends it.\n"
         "\n"
         "Hosts:\n"
         "  --record FILE     render the whole show headless to FILE (.mp4 or .mkv,\n"
         "                    H.264 and sound) in virtual time\n"
         "  --frames DIR      write every refresh as DIR/frame-NNNNNN.png instead\n"
         "  --size WxH        picture size of --record and --frames (default\n"
         "                    1280x960; both even, 64x48 to 7680x4320); the 4:3\n"
         "                    picture is letterboxed into it\n"
         "  --crf N           H.264 quality of --record: 0 (lossless) to 51\n"
         "                    (default 18; lower is better and larger)\n"
         "  --fps N           pace the pictures to N a second (default 70; 0 = as\n"
         "                    fast as the machine can in the window); a recording\n"
         "                    keeps 70 frames a second and holds each picture longer\n"
         "  --stats           at the end, print how evenly the window showed its\n"
         "                    frames (gaps between frames, late frames, underruns)\n"
         "  --scene N         start at scene N (1 to 7): start-up as usual, then the\n"
         "                    music jumps to the scene's first order\n"
         "  --raw-lines       show the screen lines as they are, not blended as a\n"
         "                    CRT blends them\n"
         "  --force           replace existing output files (without it, prism\n"
         "                    refuses before it starts)\n"
         "  --dump-tables DIR run the precalculation and write each table to\n"
         "                    DIR/<TableName>.bin with PNG views beside them\n"
         "\n"
         "The emulated machine:\n"
         "  --xms-kb N        free extended memory in KB (default 16384)\n"
         "  --ultrasnd VALUE  the sound card's ULTRASND setting (default: the\n"
         "                    host's ULTRASND, else 220,1,1,11,7)\n"
         "\n"
         "  --help            show this text\n"
         "  --version         print the version\n"
         "\n"
         "Keys in the window: Escape ends the show; P or Pause pauses and resumes;\n"
         "F12 saves the picture on screen as prism-shot-NNNN.png in the working\n"
         "folder; F11 or Alt+Enter toggles full screen.\n"
         "\n"
         "Without a display and without --record, prism records to prism-show.mkv.\n";
}

ParseResult ParsePrismOptions(const std::vector<std::string>& args) {
  PrismOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i onto it, so that the loop does not
    // read it as an option. It takes whatever comes next, even another option: "--frames --force"
    // names a folder "--force". At the end of the line it returns false and leaves i alone.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      // The flag is only noted and the walk goes on, so an error further along the line wins over
      // the help text.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--raw-lines") {
      options.raw_lines = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--record" || arg == "--frames" || arg == "--dump-tables" || arg == "--ultrasnd") {
      // These four values are stored as given. Only the recording's name is looked at again, after
      // the loop; the sound setting is judged when the machine's settings are made.
      if (!value(text)) return {std::nullopt, arg + " needs a value"};
      if (arg == "--record") options.record_file = text;
      if (arg == "--frames") options.frames_dir = text;
      if (arg == "--dump-tables") options.dump_tables_dir = text;
      if (arg == "--ultrasnd") options.ultrasnd = text;
    } else if (arg == "--size") {
      if (!value(text)) return {std::nullopt, "--size needs a value such as 1280x960"};
      const auto x = text.find('x');
      std::uint32_t width = 0, height = 0;
      // The test for a missing x has to stay: npos + 1 wraps to 0, so without it both halves would
      // be the whole text and "640" would pass as 640x640. A second x, as in "640x480x2", fails
      // because "480x2" is not a number.
      if (x == std::string::npos || !ParseNumber(text.substr(0, x), width) || !ParseNumber(text.substr(x + 1), height)) {
        return {std::nullopt, "--size wants WIDTHxHEIGHT, such as 1280x960, not " + text};
      }
      // H.264 in 4:2:0 halves both sides for the colour: they must be even.
      if (width < 64 || width > 7680 || height < 48 || height > 4320 || width % 2 != 0 || height % 2 != 0) {
        return {std::nullopt, "--size must be even in both sides, 64 to 7680 wide and 48 to 4320 high, not " + text};
      }
      // Both sides are within their limits by now, so the conversion to int loses nothing.
      options.record_width = static_cast<int>(width);
      options.record_height = static_cast<int>(height);
    } else if (arg == "--crf") {
      std::uint32_t number = 0;
      // A missing value and a malformed one share this message; a number out of range gets its
      // own.
      if (!value(text) || !ParseNumber(text, number)) return {std::nullopt, "--crf needs a whole number"};
      if (number > 51) return {std::nullopt, "--crf must be 0 to 51"};
      options.crf = static_cast<int>(number);
    } else if (arg == "--fps" || arg == "--xms-kb" || arg == "--scene") {
      std::uint32_t number = 0;
      if (!value(text) || !ParseNumber(text, number)) return {std::nullopt, arg + " needs a whole number"};
      if (arg == "--fps") {
        if (number > 1000) return {std::nullopt, "--fps must be 0 to 1000"};
        options.fps = number;
      } else if (arg == "--scene") {
        if (number < 1 || number > 7) return {std::nullopt, "--scene must be 1 to 7"};
        options.scene = number;
      } else {
        if (number > 65535) return {std::nullopt, "--xms-kb must be 0 to 65535"};
        options.xms_kb = number;
      }
    } else {
      // Bare words end up here too, since prism takes no positional arguments.
      return {std::nullopt, "unknown option: " + arg};
    }
  }
  if (options.record_file) {
    const std::string& file = *options.record_file;
    const auto dot = file.rfind('.');
    // The ending runs from the last dot of the whole path and is compared with its case: "a.b.mkv"
    // gives ".mkv" and passes, while "show.MKV" and "out.d/show" are refused.
    const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    if (ext != ".mp4" && ext != ".mkv") return {std::nullopt, "--record wants a file ending in .mp4 or .mkv"};
  }
  if (options.record_file && options.frames_dir) return {std::nullopt, "--record and --frames exclude each other"};
  return {options, {}};
}

}  // namespace prism::apps
