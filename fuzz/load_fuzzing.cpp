#include "load_fuzzing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/machine.h"
#include "player/card_settings.h"
#include "player/load_module.h"

namespace prism::fuzzing {

namespace {
std::filesystem::path dos_directory;
}  // namespace

void BootFuzzMachine() {
  const std::filesystem::path base =
      std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  dos_directory = base / ("prism-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dos_directory);
  platform::MachineSettings settings;
  settings.dos_directory = dos_directory;
  settings.console = [](std::string_view) {};
  platform::BootMachine(std::move(settings));
  player::SetCardPort(0x220);
  player::SetCardDma(1);
  player::SetCardIrq(11);
  std::atexit([] {
    platform::ShutDownMachine();
    std::error_code error;
    std::filesystem::remove_all(dos_directory, error);
  });
}

std::uint8_t LoadAndFree(const std::vector<std::uint8_t>& bytes, bool use_dma) {
  {
    std::ofstream out(dos_directory / "fuzz.mod", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::uint8_t result = player::LoadModule("fuzz.mod", 0, use_dma ? 1 : 0);
  player::FreeModule();
  return result;
}

}  // namespace prism::fuzzing
