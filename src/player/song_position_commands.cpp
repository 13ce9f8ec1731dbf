// The commands that move through the song or change its timing: position
// jump, pattern break, pattern loop, pattern delay, tempo and speed. They
// set PlayerState fields that the next row start obeys.
#include <algorithm>

#include "player/commands.h"
#include "player/song_header.h"
#include "player/tick_rate.h"

namespace prism::player {

namespace {

// A break row past the last row of a 64-row pattern goes to its last row.
constexpr std::uint16_t kHighestBreakRow = 0x3F;
// Set tempo takes values above this one; 20h and below do nothing.
constexpr std::uint8_t kLowestTempoParameter = 0x20;
constexpr std::uint8_t kSongLoopForm = 0x80;

}  // namespace

void PositionJumpFirst(const CommandCall& call) {
  const auto t = std::min<std::uint16_t>(call.parameter, Song.SongLength);
  // At or before the current order position: the song went back.
  if (t < Player.OrderCounter) Player.LoopCount += 1;
  Player.OrderCounter = t;
  // Without this the row tick would play the next row of order t - 1; the
  // pattern-end branch starts row BreakRow of order t (or RestartOrder when
  // t is the song length).
  Player.RowCounter = kPastEveryPattern;
  // A pattern break of a lower channel on this row is cancelled; its
  // BreakRow stays.
  Player.JumpPending = 0;
}

void PatternBreakFirst(const CommandCall& call) {
  Player.JumpPending = 1;
  std::uint32_t n = std::uint32_t{Player.OrderCounter} + 1;
  if (n > Song.SongLength) {
    // Past the last order position the song starts again at 0, not at
    // RestartOrder.
    n = 1;
    Player.LoopCount += 1;
  }
  Player.JumpOrder = static_cast<std::uint16_t>(n - 1);
  std::uint16_t r = call.parameter >= 0x40 ? kHighestBreakRow : call.parameter;
  if (Player.BreakGuard == 1) r = Player.PrevBreakRow;
  Player.BreakRow = r;
  Player.BreakGuard = 0;
}

void PatternBreakLater(const CommandCall&) {
  if (Player.DelayActive != 0) Player.BreakGuard = 2;
}

void SetTempoFirst(const CommandCall& call) {
  if (call.parameter <= kLowestTempoParameter) return;
  Player.ResetTempo = call.parameter;
  ApplyTempo(call.parameter);
}

void SetSpeedFirst(const CommandCall& call) {
  if (call.parameter != 0) {
    // The current row lasts that many ticks from its start.
    Player.Speed = call.parameter;
    Player.ResetSpeed = call.parameter;
    Player.TickCountdown = call.parameter;
    return;
  }
  if (Player.SpeedZeroStops != 1) return;
  Player.LoopCount = 255;
  Player.Speed = 0;
  Player.ResetSpeed = 0;
  Player.TickCountdown = 0;
}

void PatternLoopFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  const bool song_wide = (call.parameter & kSongLoopForm) != 0;
  std::uint16_t& loop_row = song_wide ? Player.SongLoopRow : ch.LoopRow;
  std::uint8_t& repeats = song_wide ? Player.SongLoopCount : ch.LoopRepeats;
  std::uint8_t& jump = song_wide ? Player.SongLoopJump : ch.LoopJump;
  const std::uint8_t n = song_wide ? static_cast<std::uint8_t>(call.parameter & 0x7F) : call.parameter;
  if (n == 0) {
    loop_row = Player.LastRowStarted;
    return;
  }
  jump = 0;
  if (repeats != 0) {
    --repeats;
    if (repeats != 0) jump = 1;
  } else {
    repeats = n;
    jump = 1;
  }
}

void PatternDelayLater(const CommandCall& call) {
  if (Player.DelayActive != 0 || call.parameter == 0) return;
  Player.DelayCount = static_cast<std::uint8_t>(call.parameter + 1);
  Player.DelayActive = 1;
  Player.DelayRow = Player.LastRowStarted;
}

}  // namespace prism::player
