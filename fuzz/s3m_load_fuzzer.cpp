// LoadModule on arbitrary bytes: whatever the file holds, the load must end
// with a result code, inside its buffers, in bounded time. The bytes go
// through a real DOS file, as a module file would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/machine.h"
#include "player/card_settings.h"
#include "player/load_module.h"

namespace {

std::filesystem::path dos_directory;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path base =
      std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  dos_directory = base / ("prism-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dos_directory);
  prism::platform::MachineSettings settings;
  settings.dos_directory = dos_directory;
  settings.console = [](std::string_view) {};
  prism::platform::BootMachine(std::move(settings));
  prism::player::SetCardPort(0x220);
  prism::player::SetCardDma(1);
  prism::player::SetCardIrq(11);
  std::atexit([] {
    prism::platform::ShutDownMachine();
    std::error_code error;
    std::filesystem::remove_all(dos_directory, error);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(dos_directory / "fuzz.mod", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The last byte picks the upload path, so that both are exercised.
  const std::uint8_t use_dma = size > 0 ? (data[size - 1] & 1) : 0;
  prism::player::LoadModule("fuzz.mod", 0, use_dma);
  prism::player::FreeModule();
  return 0;
}
