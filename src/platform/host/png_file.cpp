#include "platform/host/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace prism::host {

namespace {

// libpng reports errors by longjmp; this function holds no object with a
// destructor between the setjmp and the end, so the jump skips nothing.
bool EncodeInto(std::FILE* file, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // One frame per refresh adds up to many files: speed over size. The
  // horizontal pixel repeats make the "sub" filter nearly free to compress.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const std::uint8_t* rgb, int width, int height, std::size_t pitch) {
  if (width <= 0 || height <= 0) return false;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * pitch);
  // A device or a pipe is written as it is: a rename would replace the node
  // itself, and nothing of the user's is lost by writing into it.
  std::error_code ignored;
  const auto kind = std::filesystem::status(path, ignored).type();
  if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular &&
      kind != std::filesystem::file_type::directory) {
    std::FILE* device = std::fopen(path.c_str(), "wb");
    if (device == nullptr) return false;
    const bool encoded = EncodeInto(device, rows.data(), width, height);
    return std::fclose(device) == 0 && encoded;
  }
  // Written under a temporary name and renamed when complete, so that no
  // half-written picture ever carries the name.
  const std::filesystem::path partial = path.string() + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return false;
  const bool encoded = EncodeInto(file, rows.data(), width, height);
  const bool closed = std::fclose(file) == 0;
  if (encoded && closed && std::rename(partial.c_str(), path.c_str()) == 0) return true;
  std::remove(partial.c_str());
  return false;
}

}  // namespace prism::host
