/*
 * Turns arbitrary input bytes into a file that the emulated DOS can open, and runs the module
 * loader on it. BootFuzzMachine comes first and once: it creates the one memory file that every
 * Load then empties and refills. The shaping functions work on copies and need no machine, so a
 * target can shape, choose the upload path and load in turn. Since file and player are shared,
 * loads cannot overlap.
 */
#include "load_fuzzing.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/machine.h"
#include "player/card_settings.h"
#include "player/load_module.h"

namespace prism::fuzzing {

namespace {

// The module file is an anonymous memory file, opened by DOS through
// /proc/self/fd: no name of it exists anywhere, so a target that is killed
// (a timeout, a crash, SIGKILL) leaves nothing in shared memory or in the
// temporary folder.
int module_fd = -1;
// The descriptor number in decimal: descriptor 5 gives "5", which in the DOS folder /proc/self/fd
// is the memory file itself. It holds as long as the descriptor stays open.
std::string module_name;

inline constexpr std::size_t kModSignatureAt = 1080;
inline constexpr std::size_t kHeaderBytes = 1084;
inline constexpr std::array<const char*, 8> kModSignatures = {"M.K.", "M!K!", "FLT4", "OCTA",
                                                              "6CHN", "1CHN", "16CH", "32CH"};
// Sixteen characters, so writing it stops just short of byte 16, which still carries the input's
// own choice about the version.
inline constexpr std::string_view kXmTag = "Extended Module:";
inline constexpr std::size_t kXmKeepVersionAt = 16;
inline constexpr std::size_t kXmVersionAt = 58;

// Call it straight after the failed call, while errno is still its own. Aborting makes a broken
// set-up show as a crash instead of passing for a load result.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz target: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

}  // namespace

void BootFuzzMachine() {
  module_fd = ::memfd_create("prism-fuzz-module", MFD_CLOEXEC);
  if (module_fd < 0) Fail("memfd_create");
  module_name = std::to_string(module_fd);
  platform::MachineSettings settings;
  settings.dos_directory = "/proc/self/fd";
  settings.console = [](std::string_view) {};
  platform::BootMachine(std::move(settings));
  player::SetCardPort(0x220);
  player::SetCardDma(1);
  player::SetCardIrq(11);
  std::atexit([] { platform::ShutDownMachine(); });
}

std::vector<std::uint8_t> ShapeAsMod(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bytes(data.begin(), data.end());
  if (bytes.size() < kHeaderBytes) bytes.resize(kHeaderBytes, 0);
  // Read before it is overwritten. An input that already says "M.K." has 77 here, and 77 % 8 = 5
  // picks "1CHN"; a short input padded with zeros gets "M.K.".
  const char* signature = kModSignatures[bytes[kModSignatureAt] % kModSignatures.size()];
  for (std::size_t i = 0; i < 4; ++i) bytes[kModSignatureAt + i] = static_cast<std::uint8_t>(signature[i]);
  return bytes;
}

std::vector<std::uint8_t> ShapeAsXm(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bytes(data.begin(), data.end());
  if (bytes.size() < kHeaderBytes) bytes.resize(kHeaderBytes, 0);
  for (std::size_t i = 0; i < kXmTag.size(); ++i) bytes[i] = static_cast<std::uint8_t>(kXmTag[i]);
  if ((bytes[kXmKeepVersionAt] & 1) == 0) {
    // Low byte first, so 04 01 reads as 0104h. Padding leaves byte 16 zero, so inputs too short to
    // reach it get this version too.
    bytes[kXmVersionAt] = 0x04;
    bytes[kXmVersionAt + 1] = 0x01;
  }
  return bytes;
}

// A last byte of 48h gives port pokes and 49h gives DMA. Empty input has no last byte and takes
// the pokes.
bool UploadsByDma(std::span<const std::uint8_t> data) { return !data.empty() && (data.back() & 7) != 0; }

std::uint8_t Load(std::span<const std::uint8_t> bytes, bool use_dma) {
  // Without this, a shorter input would be followed by the tail of a longer one before it.
  if (::ftruncate(module_fd, 0) != 0) Fail("ftruncate");
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from the count written so far.
    const ssize_t put = ::pwrite(module_fd, bytes.data() + written, bytes.size() - written,
                                 static_cast<off_t>(written));
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("pwrite");
    }
    written += static_cast<std::size_t>(put);
  }
  return player::LoadModule(module_name, 0, use_dma ? 1 : 0);
}

std::uint8_t LoadAndFree(std::span<const std::uint8_t> bytes, bool use_dma) {
  const std::uint8_t result = Load(bytes, use_dma);
  // Runs whatever the load returned, so a rejected module is released like a loaded one.
  player::FreeModule();
  return result;
}

}  // namespace prism::fuzzing
