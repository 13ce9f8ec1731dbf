/*
 * Seeks to one byte before the target and reads it, so the read itself ends on the target;
 * position 0 has no byte before it.
 */
#include "player/xm_file_position.h"

#include <array>
#include <limits>

namespace prism::player {

bool MoveToModulePosition(LoadSession& session, std::uint64_t position) {
  if (position > std::numeric_limits<std::uint32_t>::max()) {
    session.Fail(kReadFailed);
    return false;
  }
  if (position == 0) return session.Seek(0);
  std::array<std::uint8_t, 1> last{};
  return session.Seek(static_cast<std::uint32_t>(position - 1)) && session.Read(last);
}

}  // namespace prism::player
