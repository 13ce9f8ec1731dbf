#include "apps/prismplay/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace prism::prismplay {

namespace {

void WriteAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

}  // namespace

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

TerminalScreen::TerminalScreen(bool wanted) {
  if (!wanted || !OutputIsTerminal()) return;
  active_ = true;
  Measure();
  // Alternate screen, cursor hidden.
  WriteAll("\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");
}

TerminalScreen::~TerminalScreen() {
  if (active_) WriteAll("\x1b[?25h\x1b[?1049l");
}

void TerminalScreen::Measure() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    width_ = size.ws_col;
    height_ = size.ws_row;
  }
}

void TerminalScreen::Draw(const std::vector<std::string>& lines) {
  if (!active_) return;
  std::string frame = "\x1b[H";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Cleared before it is written: a line of the full width leaves the
    // cursor in the last column, where an erase would take its last letter.
    frame += "\x1b[2K";
    frame += lines[i];
    if (i + 1 < lines.size()) frame += "\r\n";
  }
  frame += "\x1b[J";
  WriteAll(frame);
}

}  // namespace prism::prismplay
