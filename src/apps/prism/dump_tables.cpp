/*
 * Runs the table precalculation inside an already booted machine and copies each table out of
 * extended memory into a raw file and a grey picture. DumpTables keeps a fixed order: make the
 * folder, claim the store's memory, generate, read back, release. The store's handle sits in the
 * global runtime::TableStoreHandle, set before the generators run and put back to 0 at the end. A
 * failure before generation ends the run at once.
 */
#include "apps/prism/dump_tables.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos.h"
#include "platform/segment.h"
#include "precalc/math_error.h"
#include "precalc/table_directory.h"
#include "precalc/table_generators.h"
#include "runtime/table_store.h"

namespace prism::apps {

namespace {

bool WriteBinary(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in its failed state, so it needs no test of its own.
  return static_cast<bool>(out);
}

// One byte per pixel as a grey level. The 256 x 256 tables lack their last
// two bytes; those pixels show as 0.
bool WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, const precalc::TableEntry& table) {
  std::vector<std::uint8_t> pixels(std::size_t{table.width} * table.height, 0);
  // The copy is clipped to the smaller size: 65,534 bytes fill a 65,536-pixel picture up to its
  // last two, and a table longer than its picture would lose its tail instead of running past the
  // buffer.
  std::copy_n(bytes.begin(), std::min(bytes.size(), pixels.size()), pixels.begin());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = table.width;
  image.height = table.height;
  image.format = PNG_FORMAT_GRAY;
  // The zeros ask for no conversion to 8 bits and for rows packed at the image width, which is how
  // pixels is laid out.
  const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}

}  // namespace

int DumpTables(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "prism: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }

  precalc::InstallMathErrorReport();
  runtime::InitTableStore();
  // The free size is asked for only once the memory manager has been detected.
  if (!runtime::XmsDetect() || runtime::XmsFreeKb() < runtime::kTableStoreKb) {
    std::fprintf(stderr, "prism: not enough extended memory for the table store\n");
    return 1;
  }
  runtime::TableStoreHandle = runtime::XmsAllocate(runtime::kTableStoreKb);
  if (runtime::TableStoreHandle == 0) {
    std::fprintf(stderr, "prism: the table store could not be allocated\n");
    return 1;
  }

  platform::DosWriteText("Calculating:");
  precalc::RunTableGenerators();
  platform::DosWriteText("\r\n");

  int code = 0;
  for (const precalc::TableEntry& table : precalc::kTableDirectory) {
    platform::Segment buffer;
    if (!runtime::TableGet(runtime::TableStoreHandle, table.offset, table.length, buffer.Far())) {
      std::fprintf(stderr, "prism: %s could not be read back\n", std::string(table.name).c_str());
      code = 1;
      // One unreadable table makes the exit code 1, but the remaining tables are still written.
      continue;
    }
    const std::vector<std::uint8_t> bytes(buffer.data(), buffer.data() + table.length);
    const std::string name(table.name);
    if (!WriteBinary(dir / (name + ".bin"), bytes) || !WritePng(dir / (name + ".png"), bytes, table)) {
      std::fprintf(stderr, "prism: cannot write %s in %s\n", name.c_str(), dir.c_str());
      code = 1;
    }
  }

  runtime::XmsRelease(runtime::TableStoreHandle);
  runtime::TableStoreHandle = 0;
  return code;
}

}  // namespace prism::apps
