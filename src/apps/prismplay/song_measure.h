#pragma once
// A song's length, found before it plays: the module is followed in virtual
// time on a machine without a card (the player keeps its timing and mixes
// nothing, so a long song takes a fraction of a second) to where it ends
// for the options given: looped --loops times, or stopped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/prismplay/play_options.h"

namespace prism::prismplay {

// A song that never ends (a pattern loop without end, --loops 0) is
// followed this far.
inline constexpr double kLongestSong = 3600.0;

enum class SongEnding { kLooped, kStopped, kCapped };

struct OrderStart {
  std::uint16_t order;
  double seconds;
};

struct SongMeasure {
  // From the start of the first row to the end; the player starts its first
  // row a little after playback starts (lead_in_seconds of play time), and
  // every time here counts from that row.
  double seconds = 0;
  double lead_in_seconds = 0;
  SongEnding ending = SongEnding::kCapped;
  // Where each order position first starts at its row 0, in play order:
  // the points a seek by time can jump to.
  std::vector<OrderStart> order_starts;
};

struct MeasureResult {
  std::optional<SongMeasure> measure;
  std::string error;  // when measure is empty: why the module did not load
};

// Loads the file on a machine of its own, which is down again on return.
MeasureResult MeasureSong(const std::string& file, const PlayOptions& options, double cap_seconds = kLongestSong);

// The order position to jump to for a seek to target seconds from position
// (forward when target > position): the start nearest before the target,
// yet never the current order's own start when seeking forward.
std::optional<std::uint16_t> SeekTarget(const SongMeasure& measure, double position, double target);

}  // namespace prism::prismplay
