#pragma once
// What prismplay's tests share: a temporary folder that goes with the test,
// small modules built in code and written into it, and the binary run with
// its output collected.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "player/mod_builder.h"

namespace prism::prismplay::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// A MOD of the given channels whose one pattern plays rows rows at speed 6,
// tempo 125 (0.12 s a row) and then loops: a pattern break on the last row.
player::testing::ModFile ShortMod(std::uint16_t channels, std::uint16_t rows);

struct RunResult {
  int status = -1;  // the exit code, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs prismplay with arguments, standard input from /dev/null and SDL's
// dummy audio driver.
RunResult RunPrismplay(const std::vector<std::string>& arguments);

}  // namespace prism::prismplay::testing
