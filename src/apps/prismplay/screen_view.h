#pragma once
// The full-terminal view of live play as lines of text that fit a given
// width and height: a header (file, format, tracker, channels, length), a
// status line, a meter per channel as far as the room allows (a line each,
// or several to a line), or the instrument and sample names; and a line of
// keys. Laid out from plain values, so that tests can check any size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prism::prismplay {

struct ChannelView {
  std::uint8_t level = 0;  // 0..64
  bool muted = false;
};

struct ScreenState {
  std::string file;
  std::size_t file_number = 1;  // counted from 1
  std::size_t file_count = 1;
  std::string type;
  std::string tracker;
  std::string title;
  double position = 0;
  double length = 0;
  bool paused = false;
  unsigned order = 0, song_length = 0, pattern = 0, row = 0, speed = 0, tempo = 0, volume = 0;
  std::vector<ChannelView> channels;
  std::size_t cursor = 0;
  bool show_names = false;
  // Instrument and sample names: the only song message MOD, S3M and XM
  // files carry.
  std::vector<std::string> names;
  std::string notice;
};

std::vector<std::string> LayOutScreen(const ScreenState& state, int width, int height);

// The columns UTF-8 text takes, one per character; and the text cut to
// at most that many columns, on a character boundary.
int TextColumns(std::string_view utf8);
std::string FitColumns(std::string_view utf8, int width);

// The line printed per file when output is not a terminal.
std::string SummaryLine(const ScreenState& state, double played_seconds);

}  // namespace prism::prismplay
