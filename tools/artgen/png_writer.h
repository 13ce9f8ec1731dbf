#pragma once
// Writes preview images as 8-bit RGB PNG files (libpng).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace prism::artgen {

struct RgbImage {
  int width = 0;
  int height = 0;
  // width x height x 3 bytes, row-major, red first.
  std::vector<std::uint8_t> pixels;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 3, 0) {}
  void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    pixels[at] = r;
    pixels[at + 1] = g;
    pixels[at + 2] = b;
  }
};

// False if the file cannot be written.
bool WritePng(const std::filesystem::path& path, const RgbImage& image);

}  // namespace prism::artgen
