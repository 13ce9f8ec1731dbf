// The MOD loader on arbitrary bytes. Most random files would never reach
// it, so the bytes at 1080..1083 are replaced by a valid signature (chosen
// by the byte that stood at 1080) and short inputs are padded to the 1,084
// bytes of the header; everything else, the order table and the sample
// headers included, is the fuzzer's.

#include <cstddef>
#include <cstdint>

#include "load_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prism::fuzzing::BootFuzzMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool use_dma = prism::fuzzing::UploadsByDma({data, size});
  prism::fuzzing::LoadAndFree(prism::fuzzing::ShapeAsMod({data, size}), use_dma);
  return 0;
}
