#pragma once
// RGB24 pictures written as PNG files (libpng).

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace prism::host {

// Writes width x height pixels, rows pitch bytes apart. False when the file
// cannot be written.
bool WritePng(const std::filesystem::path& path, const std::uint8_t* rgb, int width, int height, std::size_t pitch);

}  // namespace prism::host
