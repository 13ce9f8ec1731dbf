/*
 * Checks frames against stored hashes in three phases: the GoldenFrames constructor loads the hash
 * file into a map, Check looks frames up or records them there, and the destructor writes the map
 * back if recording changed it. In update mode new hashes therefore reach the disk only when the
 * object is destroyed, while Check writes the PNG files at once.
 */
#include "support/frame_golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace prism::testing {

namespace {

// FNV-1a, 64 bits: simple, stable across builds and machines.
std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace

FrameHash HashFrame(const platform::ScanFrame& frame) {
  return {Fnv1a(frame.indexed.data(), frame.indexed.size()), Fnv1a(frame.dac.data(), frame.dac.size())};
}

bool WriteFramePng(const platform::ScanFrame& frame, const std::filesystem::path& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a failure in any of the png calls below ends
  // in this one cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, platform::ScanFrame::kWidth, platform::ScanFrame::kHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(platform::ScanFrame::kWidth * 3);
  for (int y = 0; y < platform::ScanFrame::kHeight; ++y) {
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) {
      for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x * 3 + c)] = frame.Component8(x, y, c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only in fclose, so its result decides success.
  return std::fclose(out) == 0;
}

// file_ is declared first and so is ready when png_dir_ copies it; "a/frames.txt" gives the folder
// "a/frames".
GoldenFrames::GoldenFrames(std::filesystem::path file)
    : file_(std::move(file)), png_dir_(std::filesystem::path(file_).replace_extension()) {
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    FrameHash hash;
    // A line missing a field is skipped, and a repeated name keeps its last hashes. A file that
    // cannot be opened leaves the map empty.
    if (fields >> name >> std::hex >> hash.pixels >> hash.dac) golden_[name] = hash;
  }
}

GoldenFrames::~GoldenFrames() {
  if (!dirty_) return;
  std::ofstream out(file_);
  for (const auto& [name, hash] : golden_) {
    char text[64];
    std::snprintf(text, sizeof text, "%016llx %016llx", static_cast<unsigned long long>(hash.pixels),
                  static_cast<unsigned long long>(hash.dac));
    out << name << ' ' << text << '\n';
  }
}

bool GoldenFrames::UpdateMode() {
  const char* update = std::getenv("PRISM_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

std::string GoldenFrames::Check(const std::string& name, const platform::ScanFrame& frame) {
  const FrameHash actual = HashFrame(frame);
  if (UpdateMode()) {
    // Indexing adds a zero hash for a name not yet known, so a new frame counts as changed.
    if (golden_[name] != actual) dirty_ = true;
    golden_[name] = actual;
    std::error_code error;
    std::filesystem::create_directories(png_dir_, error);
    WriteFramePng(frame, png_dir_ / (name + ".png"));
    return {};
  }
  auto it = golden_.find(name);
  if (it != golden_.end() && it->second == actual) return {};
  const std::filesystem::path png = std::filesystem::current_path() / (name + ".actual.png");
  WriteFramePng(frame, png);
  std::error_code error;
  // The expected PNG may not exist; the error code keeps that from throwing, and the mismatch is
  // still reported.
  std::filesystem::copy_file(png_dir_ / (name + ".png"), std::filesystem::current_path() / (name + ".expected.png"),
                             std::filesystem::copy_options::overwrite_existing, error);
  if (it == golden_.end()) return name + ": no golden value (run with PRISM_UPDATE_GOLDEN=1); frame in " + png.string();
  return name + ": frame differs from its golden value; actual frame in " + png.string();
}

}  // namespace prism::testing
