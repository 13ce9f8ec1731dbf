#pragma once
// The keys of live playback, read from a terminal in raw mode. The terminal
// gets its settings back when this goes (and on a second stop signal).
// Standard input that is not a terminal gives no keys: the music plays on.

#include <optional>

namespace prism::prismplay {

enum class PlayKey {
  kPause,
  kPreviousOrder,
  kNextOrder,
  kSeekBack,
  kSeekForward,
  kNextFile,
  kPreviousFile,
  kCursorUp,
  kCursorDown,
  kMuteCursor,
  kSoloCursor,
  kMute,
  kInfo,
  kLouder,
  kQuieter,
  kQuit,
};

struct KeyPress {
  PlayKey key;
  int channel = 0;  // kMute: 0..9
};

class TerminalKeys {
 public:
  TerminalKeys();
  ~TerminalKeys();
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // Waits up to timeout_ms for a key (without keys: just waits).
  std::optional<KeyPress> Next(int timeout_ms);
  bool interactive() const { return raw_; }

 private:
  bool raw_ = false;
  // Bytes read and not yet taken: a read can bring several keys at once.
  unsigned char pending_[64] = {};
  int pending_count_ = 0;
  struct Saved;
  Saved* saved_ = nullptr;
};

// A byte sequence from a terminal as a key: arrows come as ESC [ A..D (or
// ESC O A..D in the terminal's application mode), Shift+arrows as
// ESC [ 1 ; 2 C / D, Page Up/Down as ESC [ 5 ~ / 6 ~.
std::optional<KeyPress> KeyOfBytes(const unsigned char* bytes, int count);
// The first key of bytes and how many bytes it took (at least 1 when
// count > 0: bytes of no key are skipped one sequence at a time).
std::optional<KeyPress> FirstKey(const unsigned char* bytes, int count, int& used);

}  // namespace prism::prismplay
