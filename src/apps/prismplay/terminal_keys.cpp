#include "apps/prismplay/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace prism::prismplay {

struct TerminalKeys::Saved {
  termios settings;
};

TerminalKeys::TerminalKeys() {
  if (::isatty(STDIN_FILENO) == 0) return;
  saved_ = new Saved;
  if (::tcgetattr(STDIN_FILENO, &saved_->settings) != 0) return;
  termios raw = saved_->settings;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

TerminalKeys::~TerminalKeys() {
  if (raw_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
  delete saved_;
}

std::optional<KeyPress> KeyOfBytes(const unsigned char* bytes, int count) {
  if (count <= 0) return std::nullopt;
  const unsigned char c = bytes[0];
  if (c == 0x1B) {
    if (count >= 3 && bytes[1] == '[') {
      if (bytes[2] == 'C') return KeyPress{PlayKey::kNextOrder};
      if (bytes[2] == 'D') return KeyPress{PlayKey::kPreviousOrder};
      return std::nullopt;
    }
    return KeyPress{PlayKey::kQuit};
  }
  if (c == ' ') return KeyPress{PlayKey::kPause};
  if (c == 'q' || c == 'Q') return KeyPress{PlayKey::kQuit};
  if (c == '+' || c == '=') return KeyPress{PlayKey::kLouder};
  if (c == '-' || c == '_') return KeyPress{PlayKey::kQuieter};
  if (c >= '1' && c <= '9') return KeyPress{PlayKey::kMute, c - '1'};
  if (c == '0') return KeyPress{PlayKey::kMute, 9};
  return std::nullopt;
}

std::optional<KeyPress> TerminalKeys::Next(int timeout_ms) {
  pollfd poll_stdin{STDIN_FILENO, POLLIN, 0};
  if (::poll(&poll_stdin, 1, timeout_ms) <= 0 || (poll_stdin.revents & POLLIN) == 0) return std::nullopt;
  unsigned char bytes[8];
  const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (count == 0 && !raw_) return KeyPress{PlayKey::kQuit};  // end of a piped input
  return KeyOfBytes(bytes, static_cast<int>(count));
}

}  // namespace prism::prismplay
