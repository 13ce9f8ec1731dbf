#include "apps/prismplay/play_clock.h"
#include "apps/prismplay/song_measure.h"

#include <algorithm>
#include <optional>

#include "apps/prismplay/module_session.h"
#include "apps/prismplay/row_log.h"
#include "apps/prismplay/song_end.h"
#include "player/player.h"

namespace prism::prismplay {

namespace {

// Steps of machine time: the rows carry their own interrupt times, so the
// step only bounds how late a stop is seen (and how full the row ring gets).
constexpr platform::Ticks kStep = platform::kPitInputHz / 10;

}  // namespace

MeasureResult MeasureSong(const std::string& file, const PlayOptions& options, double cap_seconds) {
  if (auto error = OpenModule(file, platform::ClockKind::kVirtual, CardUse::kNoCard)) return {std::nullopt, *error};
  platform::Machine& machine = platform::TheMachine();
  StartRowLog();
  StartModule(options);
  const std::uint32_t loops = options.loops == 0 ? 1 : options.loops;
  SongEnd end(loops);
  SongMeasure measure;
  std::vector<std::uint8_t> seen_order(256, 0);
  std::vector<LoggedRow> rows;
  bool done = false;
  std::optional<double> origin;
  while (!done) {
    machine.AdvanceTo(machine.Now() + kStep);
    rows.clear();
    TakeLoggedRows(rows);
    for (const LoggedRow& row : rows) {
      if (!origin) origin = row.seconds();
      const double at = row.seconds() - *origin;
      if (end.RowStarted(at, row.loop_count)) {
        measure.seconds = at;
        measure.ending = SongEnding::kLooped;
        done = true;
        break;
      }
      if (row.row == 0 && !row.delay_repeat && row.order < seen_order.size() && seen_order[row.order] == 0) {
        seen_order[row.order] = 1;
        measure.order_starts.push_back({row.order, at});
      }
    }
    if (done) break;
    const double now = PlaySeconds();
    if (end.Stopped(now - origin.value_or(0), player::GetLoopCount())) {
      // Frozen by speed 0 or a stop: it ends with its last row; a song that
      // just starts no rows is heard out for the 5 s of the rule.
      measure.seconds = player::GetLoopCount() == 255 ? end.last_row_seconds()
                                                      : end.last_row_seconds() + kRowlessSecondsEnd;
      measure.ending = SongEnding::kStopped;
      break;
    }
    if (now >= cap_seconds) {
      measure.seconds = cap_seconds;
      measure.ending = SongEnding::kCapped;
      break;
    }
  }
  measure.lead_in_seconds = origin.value_or(0);
  if (measure.ending == SongEnding::kCapped) measure.seconds = std::max(0.0, cap_seconds - measure.lead_in_seconds);
  StopRowLog();
  CloseModule();
  return {measure, {}};
}

std::optional<std::uint16_t> SeekTarget(const SongMeasure& measure, double position, double target) {
  const std::vector<OrderStart>& starts = measure.order_starts;
  if (starts.empty()) return std::nullopt;
  // The latest start at or before the target.
  const OrderStart* best = nullptr;
  for (const OrderStart& start : starts) {
    if (start.seconds <= target) best = &start;
  }
  if (target > position) {
    // Forward: at least the next start after the position.
    if (best == nullptr || best->seconds <= position) {
      const auto next = std::find_if(starts.begin(), starts.end(),
                                     [&](const OrderStart& start) { return start.seconds > position; });
      if (next == starts.end()) return std::nullopt;
      best = &*next;
    }
  } else if (best == nullptr) {
    best = &starts.front();
  }
  return best->order;
}

}  // namespace prism::prismplay
