#pragma once
// prism's command line: the host to run on and the emulated machine's
// settings. The show itself takes no arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prism::apps {

struct PrismOptions {
  bool help = false;
  bool version = false;
  std::optional<std::string> record_file;  // --record FILE (.mp4 or .mkv)
  std::optional<std::string> frames_dir;   // --frames DIR (PNG per refresh)
  std::optional<std::string> dump_tables_dir;
  std::uint32_t fps = 70;
  // --size WxH and --crf N of a recording.
  int record_width = 1280;
  int record_height = 960;
  int crf = 18;
  bool raw_lines = false;
  bool force = false;
  bool stats = false;
  std::uint32_t scene = 1;  // --scene N: the show starts at scene N (1 to 7)  // --stats: the window's frame gaps at the end  // --force: outputs may replace existing files
  std::uint32_t xms_kb = 16 * 1024;
  std::optional<std::string> ultrasnd;
};

struct ParseResult {
  std::optional<PrismOptions> options;
  std::string error;  // set when options is empty
};

ParseResult ParsePrismOptions(const std::vector<std::string>& args);
std::string PrismUsage();

}  // namespace prism::apps
