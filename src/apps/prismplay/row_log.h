#pragma once
// The rows the player starts, as the row-start hook reports them: kept in a
// fixed ring (the hook runs in interrupt context and allocates nothing) and
// taken by the foreground between steps of machine time.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace prism::prismplay {

struct LoggedRow {
  // Machine time of the row's start since the log started, so that times
  // follow the timer's true rate (the PC timer's 1,000.15 interrupts a
  // second, not 1,000).
  platform::Ticks machine_ticks = 0;
  std::uint16_t order = 0;
  std::uint8_t pattern = 0;
  std::uint16_t row = 0;
  std::uint16_t speed = 0;
  std::uint8_t tempo = 0;
  std::uint8_t loop_count = 0;
  bool delay_repeat = false;

  double seconds() const { return static_cast<double>(machine_ticks) / platform::kPitInputHz; }
};

// Installs the hook; rows are kept until taken, timed from now.
void StartRowLog();
void StopRowLog();
// The rows logged since the last call; false when some were lost because
// more came than the ring holds.
bool TakeLoggedRows(std::vector<LoggedRow>& out);

}  // namespace prism::prismplay
