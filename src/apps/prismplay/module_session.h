#pragma once
// One module on one machine: boot the machine with DOS's current folder at
// the module's folder, configure the card from ULTRASND as the show does,
// load, start with the options, and take it all down again.

#include <cstdint>
#include <optional>
#include <string>

#include "apps/prismplay/play_options.h"
#include "platform/machine.h"

namespace prism::prismplay {

// The reason for each load result.
std::string LoadResultMessage(std::uint8_t result);

enum class CardUse { kCard, kNoCard };

// Nothing on success; otherwise the message to print (the machine is down).
// Without the card the player keeps its timing and touches no port: the way
// to follow a song's rows fast, with no sound made.
enum class Upload { kDma, kPoke };
std::optional<std::string> OpenModule(const std::string& file, platform::ClockKind clock,
                                      CardUse card = CardUse::kCard, Upload upload = Upload::kDma);
// The upload the options ask for.
Upload UploadOf(const PlayOptions& options);
void StartModule(const PlayOptions& options);
void CloseModule();

// Loads and starts the module on a machine without a card and takes it all
// down again at once: what measuring the song leaves behind, without its
// run. The card's reset in the next load sets its voices' resting volume
// from the player's last start, so a render that is not measured first
// still begins as the measured song played live does, sample for sample.
// Nothing on success; otherwise the message to print.
std::optional<std::string> StartOnceWithoutCard(const std::string& file, const PlayOptions& options);

}  // namespace prism::prismplay
