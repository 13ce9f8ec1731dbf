#pragma once
// The frame on show at chosen refreshes of a virtual-time run, as a digest of
// its indexed bytes and its DAC: what the window and the page would scan out
// then. The same digests from two builds (native and WebAssembly) show that
// they draw the same bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace prism::host {

struct FrameDigest {
  std::uint64_t refresh = 0;
  bool graphics = false;
  // 64-bit FNV-1a over the 128,000 indexed bytes, then the 768 DAC bytes.
  std::uint64_t hash = 0;
  friend bool operator==(const FrameDigest&, const FrameDigest&) = default;
};

std::uint64_t HashScanFrame(const platform::ScanFrame& frame);

// Runs program in virtual time until the last of refreshes (1 is the first
// 1/70 s of machine time) or its end, whichever comes first, and returns the
// digest at each refresh reached. refreshes are in ascending order.
std::vector<FrameDigest> ProbeFrames(platform::MachineSettings settings, std::vector<std::uint64_t> refreshes,
                                     const std::function<void()>& program);

// "refresh graphics|text hash" lines, the hash as 16 hex digits.
std::string FormatDigests(const std::vector<FrameDigest>& digests);

// Parses "1400,70,350": positive refresh numbers, returned in ascending order
// without repeats; empty on a bad list.
std::vector<std::uint64_t> ParseRefreshList(const std::string& text);

}  // namespace prism::host
