#pragma once
// The tracker that saved a module, as far as its header tells: XM files
// name it, S3M files give a tracker code and version, MOD files only a
// signature that some trackers chose.

#include <cstdint>
#include <span>
#include <string>

namespace prism::prismplay {

// header: the file's first bytes (up to 1,084); module_type 1 MOD, 2 S3M,
// 3 XM. "unknown" when the header does not say.
std::string TrackerName(std::span<const std::uint8_t> header, std::uint8_t module_type);

}  // namespace prism::prismplay
