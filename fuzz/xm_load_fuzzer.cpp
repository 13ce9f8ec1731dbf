// The XM loader on arbitrary bytes. The file always starts with the XM
// tag, and unless the input's bit 0 of byte 16 is set its version is made
// 0104h, so that the loader itself is reached; short inputs are padded to
// the 1,084 bytes that are read before the format is known. The header
// fields, the sizes and the data are the fuzzer's.

#include <cstddef>
#include <cstdint>

#include "load_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prism::fuzzing::BootFuzzMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool use_dma = prism::fuzzing::UploadsByDma({data, size});
  prism::fuzzing::LoadAndFree(prism::fuzzing::ShapeAsXm({data, size}), use_dma);
  return 0;
}
