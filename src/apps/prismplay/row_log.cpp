#include "apps/prismplay/row_log.h"

#include <atomic>

#include "player/player.h"
#include "player/player_state.h"

namespace prism::prismplay {

namespace {

constexpr std::size_t kRingRows = 4096;
std::array<LoggedRow, kRingRows> ring;
// Written by the tick interrupt (on the audio thread in live play), taken by
// the foreground: the count is published after the row is in place.
std::atomic<std::size_t> written = 0;
std::size_t taken = 0;

void LogRow(const player::RowStartEvent& event) {
  const std::size_t index = written.load(std::memory_order_relaxed);
  LoggedRow& row = ring[index % kRingRows];
  // Inside the interrupt: the counters are read directly.
  row.interrupts = player::Player.InterruptCount;
  row.interrupt_rate = player::Player.InterruptRate;
  row.order = event.order;
  row.pattern = event.pattern;
  row.row = event.row;
  row.speed = player::Player.Speed;
  row.tempo = player::Player.Tempo;
  row.loop_count = event.loop_count;
  row.delay_repeat = event.delay_repeat;
  written.store(index + 1, std::memory_order_release);
}

}  // namespace

void StartRowLog() {
  written.store(0);
  taken = 0;
  player::SetRowStartObserver(&LogRow);
}

void StopRowLog() { player::SetRowStartObserver(nullptr); }

bool RowsWaiting() { return written.load(std::memory_order_acquire) != taken; }

bool TakeLoggedRows(std::vector<LoggedRow>& out) {
  const std::size_t now_written = written.load(std::memory_order_acquire);
  const bool complete = now_written - taken <= kRingRows;
  if (!complete) taken = now_written - kRingRows;
  for (; taken < now_written; ++taken) out.push_back(ring[taken % kRingRows]);
  return complete;
}

}  // namespace prism::prismplay
