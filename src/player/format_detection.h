#pragma once
// Which loader a module goes to, from its first 1,084 bytes: a MOD
// signature at bytes 1080..1083 first, then "SCRM" at 44..47 (S3M), then
// "Extended Module:" at the start (XM). A module shorter than 1,084 bytes
// can still be a valid S3M or XM, so only the MOD test needs them all.

#include <cstdint>
#include <span>

namespace prism::player {

struct DetectedFormat {
  std::uint8_t module_type = 0;  // ModuleKind; 0 when nothing matched
  std::uint16_t channels = 0;    // MOD: stored channels from the signature
};

// header holds the bytes the file had, at most 1,084; a MOD signature counts
// only when there are all 1,084, and the S3M and XM signatures only when the
// bytes reach them. A "xCHN" or "xxCH" signature counts only when its digits
// give 1 to 32 channels; otherwise the bytes are not taken as a MOD
// signature and the other formats are tried.
DetectedFormat DetectModuleFormat(std::span<const std::uint8_t> header);

}  // namespace prism::player
