#include "runtime/temp_module.h"

#include "platform/dos.h"

namespace prism::runtime {

void WriteTempModule(std::span<const std::uint8_t> image) {
  auto handle = platform::DosCreate(kTempModuleCreateName);
  if (!handle) return;
  // DOS writes at most 65,535 bytes per call; the module image is smaller,
  // but a larger one is written in as many blocks as it needs.
  while (!image.empty()) {
    auto written = platform::DosWrite(*handle, image);
    if (!written || *written == 0) break;
    image = image.subspan(*written);
  }
  platform::DosClose(*handle);
}

void DeleteTempModule() { platform::DosDelete(kTempModuleName); }

}  // namespace prism::runtime
