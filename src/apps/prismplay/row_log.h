#pragma once
// The rows the player starts, as the row-start hook reports them: kept in a
// fixed ring (the hook runs in interrupt context and allocates nothing) and
// taken by the foreground between steps of machine time.

#include <array>
#include <cstdint>
#include <vector>

#include "apps/prismplay/play_clock.h"

namespace prism::prismplay {

struct LoggedRow {
  // The player's interrupt count as the row began, and their nominal rate.
  std::uint32_t interrupts = 0;
  std::uint16_t interrupt_rate = 0;
  std::uint16_t order = 0;
  std::uint8_t pattern = 0;
  std::uint16_t row = 0;
  std::uint16_t speed = 0;
  std::uint8_t tempo = 0;
  std::uint8_t loop_count = 0;
  bool delay_repeat = false;

  // Play time of the row's start, at the timer's true rate.
  double seconds() const { return InterruptSeconds(interrupts, interrupt_rate); }
};

// Installs the hook; rows are kept until taken.
void StartRowLog();
void StopRowLog();
// The rows logged since the last call; false when some were lost because
// more came than the ring holds.
bool TakeLoggedRows(std::vector<LoggedRow>& out);
// Whether rows were logged that are not taken yet.
bool RowsWaiting();

}  // namespace prism::prismplay
