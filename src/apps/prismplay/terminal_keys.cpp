/*
 * Switches the terminal on standard input to unbuffered, unechoed input and turns the bytes it
 * sends into key presses. Next reads a batch into the pending buffer and hands out one key per
 * call; FirstKey finds where the first key's bytes end, and KeyOfBytes looks up its meaning. The
 * constructor saves the settings that the destructor puts back.
 */
#include "apps/prismplay/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "apps/prismplay/play_signals.h"

namespace prism::prismplay {

// Defined here so that the header does not need termios.h.
struct TerminalKeys::Saved {
  termios settings;
};

TerminalKeys::TerminalKeys() {
  if (::isatty(STDIN_FILENO) == 0) return;
  saved_ = new Saved;
  if (::tcgetattr(STDIN_FILENO, &saved_->settings) != 0) return;
  termios raw = saved_->settings;
  // Signal generation stays on, so Ctrl-C still raises its signal.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // With both at zero a read returns at once with whatever is there; the waiting is done by poll.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // Registered before the settings change, so there is no moment when the terminal is altered but
  // its old settings are unknown to the signal code.
  PlaySignals::RestoreTerminalOnAbandon(STDIN_FILENO, saved_->settings);
  raw_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

TerminalKeys::~TerminalKeys() {
  if (raw_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
  PlaySignals::ForgetTerminal();
  delete saved_;
}

std::optional<KeyPress> KeyOfBytes(const unsigned char* bytes, int count) {
  if (count <= 0) return std::nullopt;
  const unsigned char c = bytes[0];
  if (c == 0x1B) {
    // Escape with nothing after it is the Escape key itself, not the start of a sequence.
    if (count == 1) return KeyPress{PlayKey::kQuit};
    const std::string_view sequence(reinterpret_cast<const char*>(bytes) + 1, static_cast<std::size_t>(count - 1));
    struct Named {
      std::string_view bytes;
      PlayKey key;
    };
    static constexpr Named kSequences[] = {
        {"[C", PlayKey::kNextOrder},     {"[D", PlayKey::kPreviousOrder}, {"[A", PlayKey::kCursorUp},
        {"[B", PlayKey::kCursorDown},    {"[1;2C", PlayKey::kSeekForward}, {"[1;2D", PlayKey::kSeekBack},
        {"[6~", PlayKey::kNextFile},     {"[5~", PlayKey::kPreviousFile},
    };
    for (const Named& named : kSequences) {
      if (sequence == named.bytes) return KeyPress{named.key};
    }
    return std::nullopt;
  }
  switch (c) {
    case ' ': return KeyPress{PlayKey::kPause};
    case 'q': case 'Q': return KeyPress{PlayKey::kQuit};
    case '+': case '=': return KeyPress{PlayKey::kLouder};
    case '-': case '_': return KeyPress{PlayKey::kQuieter};
    case 'n': case 'N': return KeyPress{PlayKey::kNextFile};
    case 'p': case 'P': return KeyPress{PlayKey::kPreviousFile};
    case 'm': case 'M': return KeyPress{PlayKey::kMuteCursor};
    case 's': case 'S': return KeyPress{PlayKey::kSoloCursor};
    case 'i': case 'I': return KeyPress{PlayKey::kInfo};
    case '\t': return KeyPress{PlayKey::kCursorDown};
    // The digit keys run 1 to 9 and then 0, so 0 stands for the tenth channel, index 9.
    case '0': return KeyPress{PlayKey::kMute, 9};
    default: break;
  }
  if (c >= '1' && c <= '9') return KeyPress{PlayKey::kMute, c - '1'};
  return std::nullopt;
}

std::optional<KeyPress> FirstKey(const unsigned char* bytes, int count, int& used) {
  used = 0;
  if (count <= 0) return std::nullopt;
  used = 1;
  if (bytes[0] == 0x1B && count >= 2 && (bytes[1] == '[' || bytes[1] == 'O')) {
    // A control sequence runs to its final byte, a letter or '~'.
    int end = 2;
    while (end < count && !std::isalpha(bytes[end]) && bytes[end] != '~') ++end;
    // If no final byte was found, end equals count and the whole rest is taken.
    used = std::min(end + 1, count);
    // Application-mode arrows are rewritten to the bracket form, so the table needs one entry per
    // arrow: ESC O A is looked up as ESC [ A.
    if (bytes[1] == 'O' && used == 3) {
      const unsigned char normal[3] = {0x1B, '[', bytes[2]};
      return KeyOfBytes(normal, 3);
    }
    return KeyOfBytes(bytes, used);
  }
  return KeyOfBytes(bytes, 1);
}

// An empty result can come before the timeout, when the bytes taken mean no key.
std::optional<KeyPress> TerminalKeys::Next(int timeout_ms) {
  if (!raw_) {
    // No keys to read: wait without watching standard input, whose end (a
    // file, /dev/null) would otherwise read as ready at once, forever.
    ::poll(nullptr, 0, timeout_ms);
    return std::nullopt;
  }
  // Keys left from an earlier read are served first, without waiting.
  if (pending_count_ == 0) {
    pollfd poll_stdin{STDIN_FILENO, POLLIN, 0};
    if (::poll(&poll_stdin, 1, timeout_ms) <= 0 || (poll_stdin.revents & POLLIN) == 0) return std::nullopt;
    const ssize_t count = ::read(STDIN_FILENO, pending_, sizeof pending_);
    if (count <= 0) return std::nullopt;
    pending_count_ = static_cast<int>(count);
  }
  int used = 0;
  const auto key = FirstKey(pending_, pending_count_, used);
  // The remaining bytes move to the front; the ranges can overlap, hence memmove.
  std::memmove(pending_, pending_ + used, static_cast<std::size_t>(pending_count_ - used));
  pending_count_ -= used;
  return key;
}

}  // namespace prism::prismplay
