// The XM loader on arbitrary bytes. The file always starts with the XM
// tag, and unless the input's bit 0 of byte 16 is set its version is made
// 0104h, so that the loader itself is reached; short inputs are padded to
// the 1,084 bytes that are read before the format is known. The header
// fields, the sizes and the data are the fuzzer's.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "load_fuzzing.h"

namespace {

inline constexpr std::string_view kTag = "Extended Module:";
inline constexpr std::size_t kKeepVersionAt = 16;
inline constexpr std::size_t kVersionAt = 58;
inline constexpr std::size_t kHeaderBytes = 1084;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prism::fuzzing::BootFuzzMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() < kHeaderBytes) bytes.resize(kHeaderBytes, 0);
  for (std::size_t i = 0; i < kTag.size(); ++i) bytes[i] = static_cast<std::uint8_t>(kTag[i]);
  if ((bytes[kKeepVersionAt] & 1) == 0) {
    bytes[kVersionAt] = 0x04;
    bytes[kVersionAt + 1] = 0x01;
  }
  const bool use_dma = size > 0 && (data[size - 1] & 1) != 0;
  prism::fuzzing::LoadAndFree(bytes, use_dma);
  return 0;
}
