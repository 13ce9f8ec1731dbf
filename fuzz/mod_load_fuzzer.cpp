// The MOD loader on arbitrary bytes. Most random files would never reach
// it, so the bytes at 1080..1083 are replaced by a valid signature (chosen
// by the byte that stood at 1080) and short inputs are padded to the 1,084
// bytes of the header; everything else, the order table and the sample
// headers included, is the fuzzer's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "load_fuzzing.h"

namespace {

inline constexpr std::size_t kSignatureAt = 1080;
inline constexpr std::size_t kHeaderBytes = 1084;
inline constexpr std::array<const char*, 8> kSignatures = {"M.K.", "M!K!", "FLT4", "OCTA",
                                                           "6CHN", "1CHN", "16CH", "32CH"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prism::fuzzing::BootFuzzMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() < kHeaderBytes) bytes.resize(kHeaderBytes, 0);
  const char* signature = kSignatures[bytes[kSignatureAt] % kSignatures.size()];
  for (std::size_t i = 0; i < 4; ++i) bytes[kSignatureAt + i] = static_cast<std::uint8_t>(signature[i]);
  // The last input byte picks the upload path, so that both are exercised.
  const bool use_dma = size > 0 && (data[size - 1] & 1) != 0;
  prism::fuzzing::LoadAndFree(bytes, use_dma);
  return 0;
}
