#pragma once
// prism's desktop icon, drawn from the show's own art: the polished ball of
// the first scene (its texture and the opening palette) with three of the
// scene's glows around it, on a transparent ground.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace prism::artgen {

// The sizes a desktop asks for, in pixels; each is drawn at its own size.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

struct RgbaImage {
  int size = 0;
  // size x size x 4 bytes, row-major: red, green, blue, alpha.
  std::vector<std::uint8_t> pixels;
};

RgbaImage PaintAppIcon(int size);

// False if the file cannot be written.
bool WriteRgbaPng(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace prism::artgen
