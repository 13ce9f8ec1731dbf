#include "apps/prismplay/row_log.h"

#include "platform/machine.h"
#include "player/player.h"
#include "player/player_state.h"

namespace prism::prismplay {

namespace {

constexpr std::size_t kRingRows = 4096;
std::array<LoggedRow, kRingRows> ring;
std::size_t written = 0;
std::size_t taken = 0;
platform::Ticks origin = 0;

void LogRow(const player::RowStartEvent& event) {
  LoggedRow& row = ring[written % kRingRows];
  // Inside the interrupt, which the machine delivers at its own moment.
  row.machine_ticks = platform::TheMachine().Now() - origin;
  row.order = event.order;
  row.pattern = event.pattern;
  row.row = event.row;
  row.speed = player::Player.Speed;
  row.tempo = player::Player.Tempo;
  row.loop_count = event.loop_count;
  row.delay_repeat = event.delay_repeat;
  ++written;
}

}  // namespace

void StartRowLog() {
  written = 0;
  taken = 0;
  origin = platform::TheMachine().Now();
  player::SetRowStartObserver(&LogRow);
}

void StopRowLog() { player::SetRowStartObserver(nullptr); }

bool TakeLoggedRows(std::vector<LoggedRow>& out) {
  const bool complete = written - taken <= kRingRows;
  if (!complete) taken = written - kRingRows;
  for (; taken < written; ++taken) out.push_back(ring[taken % kRingRows]);
  return complete;
}

}  // namespace prism::prismplay
