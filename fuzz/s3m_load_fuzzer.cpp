// LoadModule on arbitrary bytes: whatever the file holds, the load must end
// with a result code, inside its buffers, in bounded time. The bytes go
// through a real DOS file, as a module file would; most seeds are S3M files,
// which no shaping can make of random bytes without hiding the detection.

#include <cstddef>
#include <cstdint>

#include "load_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prism::fuzzing::BootFuzzMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool use_dma = prism::fuzzing::UploadsByDma({data, size});
  prism::fuzzing::LoadAndFree({data, size}, use_dma);
  return 0;
}
