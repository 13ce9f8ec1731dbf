#pragma once
// Golden checks of frames as indexed data: a hash of the 320 x 400 bytes the
// CRTC scans out of the planes and a hash of the DAC, kept in a text file of
// the tests. Golden values change only when PRISM_UPDATE_GOLDEN=1 is set for
// a run, which also keeps a PNG of each golden frame beside the hash file; a
// mismatch writes the expected and the actual frame as PNG files into the
// working directory, so a person can look.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/scan_frame.h"

namespace prism::testing {

struct FrameHash {
  std::uint64_t pixels = 0;
  std::uint64_t dac = 0;
  friend bool operator==(const FrameHash&, const FrameHash&) = default;
};

FrameHash HashFrame(const platform::ScanFrame& frame);
// Writes the frame as RGB through its DAC, one pixel per screen pixel.
bool WriteFramePng(const platform::ScanFrame& frame, const std::filesystem::path& file);

class GoldenFrames {
 public:
  // file: a text file of "name pixels-hash dac-hash" lines; the golden
  // frames' PNGs live in a folder of the same name without the extension.
  explicit GoldenFrames(std::filesystem::path file);
  ~GoldenFrames();

  // Compares (or, in update mode, records) the frame under name. Returns
  // an empty string when it matches, else what differs.
  std::string Check(const std::string& name, const platform::ScanFrame& frame);
  static bool UpdateMode();

 private:
  std::filesystem::path file_;
  std::filesystem::path png_dir_;
  std::map<std::string, FrameHash> golden_;
  bool dirty_ = false;
};

}  // namespace prism::testing
