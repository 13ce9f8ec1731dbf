#pragma once
// The terminal that shows the live view: its alternate screen while
// playing (the user's screen comes back afterwards), its size, and whole
// frames written in one go.

#include <string>
#include <vector>

namespace prism::prismplay {

class TerminalScreen {
 public:
  // Takes the alternate screen when wanted and standard output is a terminal.
  explicit TerminalScreen(bool wanted);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  bool active() const { return active_; }
  // Asks the terminal for its size again (after SIGWINCH).
  void Measure();
  int width() const { return width_; }
  int height() const { return height_; }
  void Draw(const std::vector<std::string>& lines);

 private:
  bool active_ = false;
  int width_ = 80;
  int height_ = 24;
};

// Whether standard output is a terminal.
bool OutputIsTerminal();

}  // namespace prism::prismplay
