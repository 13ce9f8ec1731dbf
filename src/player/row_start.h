#pragma once
// The row tick: which row of which order position starts next (pattern
// delays, loops, breaks, jumps and the end of a pattern), and the start of
// that row on every channel. Runs in interrupt context.

#include <cstdint>

namespace prism::player {

void RowTick();

// Takes the channel's cell of the decoded row, starts its note, instrument
// and volume, and runs the row's first tick.
void RowStart(std::uint8_t channel);

// A program's hook, called in interrupt context after every row start with
// the order position, pattern and row started; delay_repeat says the row is
// a pattern delay's repeat of the row before; loop_count is LoopCount as the
// row began, before its own commands (a jump on the row counts for the rows
// after it).
struct RowStartEvent {
  std::uint16_t order;
  std::uint8_t pattern;
  std::uint16_t row;
  bool delay_repeat;
  std::uint8_t loop_count;
};
using RowStartObserver = void (*)(const RowStartEvent& event);
void SetRowStartObserver(RowStartObserver observer);

}  // namespace prism::player
