#pragma once
// What would go wrong with an output file, found before any work starts:
// an ending with no format, a folder that is missing or not writable, a
// directory or an input module in the target's place, an existing file
// without --force, a length the format cannot hold.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/headless/sound_file.h"

namespace prism::prismplay {

// Nothing when out can be written; otherwise the reason, without the name.
std::optional<std::string> CheckOutputFile(const std::string& out, const std::vector<std::string>& inputs,
                                           bool force);
// The format of an output that passed CheckOutputFile.
host::SoundFormat OutputFormat(const std::string& out);
// Nothing when seconds of stereo at rate_hz fit the format.
std::optional<std::string> CheckOutputLength(const host::SoundFormat& format, double seconds,
                                             std::uint32_t rate_hz);

}  // namespace prism::prismplay
