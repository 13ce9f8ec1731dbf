#include "runtime/music_position.h"

#include "player/player.h"

namespace prism::runtime {

std::uint16_t RowChangeCount = 0;
std::uint8_t LastRowSeen = 0;

std::uint8_t CurrentOrder() { return static_cast<std::uint8_t>(player::GetOrder() & 0xFF); }

std::uint8_t CurrentRow() { return player::GetRow(); }

std::uint8_t CountRowChanges() {
  if (CurrentRow() != LastRowSeen) {
    ++RowChangeCount;
    // Read once more: the row may have moved on since the comparison.
    LastRowSeen = CurrentRow();
  }
  return static_cast<std::uint8_t>(RowChangeCount & 0xFF);
}

}  // namespace prism::runtime
