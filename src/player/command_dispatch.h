#pragma once
// The row commands and volume-column commands of a channel, run once on the
// first tick of their row and again on every later tick, through two
// dispatch tables indexed by the command code. Runs in interrupt context.

#include <array>
#include <cstdint>

namespace prism::player {

// What a command procedure is handed: the channel, the code and the
// parameter (the channel's Command and Parameter, or the volume column's
// substitutes).
struct CommandCall {
  std::uint8_t channel;
  std::uint8_t code;
  std::uint8_t parameter;
};

using CommandProcedure = void (*)(const CommandCall& call);

inline constexpr std::size_t kDispatchEntries = 128;
// Entries 27h..7Fh do nothing.
extern const std::array<CommandProcedure, kDispatchEntries> FirstTickTable;
extern const std::array<CommandProcedure, kDispatchEntries> LaterTickTable;

void FirstTickCommand(std::uint8_t channel);
void LaterTickCommand(std::uint8_t channel);
void VolumeColumnFirstTick(std::uint8_t channel);
void VolumeColumnLaterTick(std::uint8_t channel);

}  // namespace prism::player
