/*
 * Turns a ScreenState snapshot into text, either a full frame of lines or a one-line summary,
 * without touching the terminal or the player. LayOutScreen builds header, body and footer in
 * order, counts the rows left over to choose the form of the body, and cuts the result to the
 * given size at the end. The helpers may therefore return lines that are too long. Widths are
 * counted in characters rather than bytes, because the meter glyphs take several bytes each.
 */
#include "apps/prismplay/screen_view.h"

#include <algorithm>
#include <cstdio>

#include "apps/prismplay/module_info.h"

namespace prism::prismplay {

namespace {

// Eight steps of a meter.
constexpr const char* kMeterSteps[] = {" ", "\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
constexpr const char* kFull = "\u2588";
constexpr const char* kEmpty = "\u00b7";
// A channel's cell when several share a line: cursor, number, meter, gap.
constexpr int kCellMeter = 8;
// Comes to 13 columns, so an 80-column line holds six cells. Must agree with the format in
// ChannelCell.
constexpr int kCellColumns = 1 + 2 + 1 + kCellMeter + 1;
// Must equal the number of lines LayOutScreen pushes before the body, or the room it computes is
// wrong.
constexpr int kHeaderLines = 3;
constexpr int kFooterLines = 1;

// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A horizontal bar of level 0..64 over width columns.
std::string Bar(std::uint8_t level, int width) {
  std::string bar;
  // The length is counted in eighths of a column: level 37 over width 8 gives 37, which is four
  // full blocks, a five-eighths block and three dots. Levels above 64 draw as a full bar.
  const int eighths = std::min<int>(level, 64) * width * 8 / 64;
  for (int i = 0; i < width; ++i) {
    const int here = std::clamp(eighths - i * 8, 0, 8);
    bar += here == 8 ? kFull : here == 0 ? kEmpty : kMeterSteps[here];
  }
  return bar;
}

std::string ChannelLine(const ScreenState& state, std::size_t channel, int width) {
  char head[32];  // room for any size_t, so the format cannot truncate
  std::snprintf(head, sizeof head, "%c%2zu %s ", channel == state.cursor ? '>' : ' ', channel + 1,
                state.channels[channel].muted ? "x" : " ");
  // The meter takes what the head leaves over; on a very narrow screen that is nothing, and the
  // head itself is cut later.
  const int meter = std::max(0, width - TextColumns(head));
  return head + Bar(state.channels[channel].muted ? 0 : state.channels[channel].level, meter);
}

std::string ChannelCell(const ScreenState& state, std::size_t channel) {
  char head[32];  // room for any size_t, so the format cannot truncate
  std::snprintf(head, sizeof head, "%c%2zu%s", channel == state.cursor ? '>' : ' ', channel + 1,
                state.channels[channel].muted ? "x" : " ");
  return head + Bar(state.channels[channel].muted ? 0 : state.channels[channel].level, kCellMeter) + " ";
}

}  // namespace

int TextColumns(std::string_view utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuation(c); }));
}

// Moves on by whole characters, so a cut never leaves part of a multi-byte sequence behind. A
// width of zero or less gives an empty string.
std::string FitColumns(std::string_view utf8, int width) {
  int columns = 0;
  std::size_t end = 0;
  while (end < utf8.size()) {
    std::size_t next = end + 1;
    while (next < utf8.size() && IsContinuation(utf8[next])) ++next;
    if (columns + 1 > width) break;
    ++columns;
    end = next;
  }
  return std::string(utf8.substr(0, end));
}

std::vector<std::string> LayOutScreen(const ScreenState& state, int width, int height) {
  std::vector<std::string> lines;
  if (width <= 0 || height <= 0) return lines;
  char text[256];
  std::snprintf(text, sizeof text, "[%zu/%zu] ", state.file_number, state.file_count);
  // The file name is appended as a string, so its length is not bound by the buffer.
  lines.push_back(text + state.file);
  std::snprintf(text, sizeof text, "%s, %s, %zu channels, %s", state.type.c_str(), state.tracker.c_str(),
                state.channels.size(), FormatSeconds(state.length).c_str());
  lines.push_back(state.title.empty() ? std::string(text) : state.title + " | " + text);
  std::snprintf(text, sizeof text, "%s / %s  order %u/%u pattern %u row %u speed %u tempo %u vol %u%s",
                FormatSeconds(state.position).c_str(), FormatSeconds(state.length).c_str(), state.order,
                state.song_length, state.pattern, state.row, state.speed, state.tempo, state.volume,
                state.paused ? "  PAUSED" : "");
  lines.push_back(text);

  // A height of 24 leaves 20 body lines, or 19 with a notice. On tiny screens this is zero or
  // negative and the body is left out.
  const int room = height - kHeaderLines - kFooterLines - (state.notice.empty() ? 0 : 1);
  if (room > 0) {
    std::vector<std::string> body;
    if (state.show_names) {
      for (const std::string& name : state.names) body.push_back(name);
    } else if (static_cast<int>(state.channels.size()) <= room) {
      for (std::size_t c = 0; c < state.channels.size(); ++c) body.push_back(ChannelLine(state, c, width));
    } else {
      // At least one cell per line, which also keeps the loop's step above zero when the screen is
      // narrower than a cell.
      const std::size_t per_line = static_cast<std::size_t>(std::max(1, width / kCellColumns));
      for (std::size_t c = 0; c < state.channels.size(); c += per_line) {
        std::string line;
        for (std::size_t k = c; k < std::min(c + per_line, state.channels.size()); ++k) line += ChannelCell(state, k);
        body.push_back(line);
      }
    }
    if (static_cast<int>(body.size()) > room) body.resize(static_cast<std::size_t>(room));
    lines.insert(lines.end(), body.begin(), body.end());
  }
  // At height 5 the notice takes the only free line; below that it is dropped in favour of header
  // and keys.
  if (!state.notice.empty() && height > kHeaderLines + kFooterLines) lines.push_back(state.notice);
  lines.push_back(
      "space pause  \u2190\u2192 order  shift+\u2190\u2192 10 s  n/p file  \u2191\u2193 channel  m mute  s solo  "
      "i names  +/- volume  q quit");
  // Needed for heights under 4, where header and footer alone are too many; the key line goes
  // first.
  if (static_cast<int>(lines.size()) > height) lines.resize(static_cast<std::size_t>(height));
  for (std::string& line : lines) line = FitColumns(line, width);
  return lines;
}

std::string SummaryLine(const ScreenState& state, double played_seconds) {
  char text[256];
  std::snprintf(text, sizeof text, " (%s, %zu channels, %s): played %s", state.type.c_str(), state.channels.size(),
                FormatSeconds(state.length).c_str(), FormatSeconds(played_seconds).c_str());
  return state.file + (state.title.empty() ? "" : " \"" + state.title + "\"") + text;
}

}  // namespace prism::prismplay
