#include "display/wide_vectors.h"

namespace prism::display {

bool WideVectorsAllowed = true;

namespace {
#if defined(__x86_64__) && defined(__GNUC__)
const bool kHaveByteShuffles512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
const bool kHaveVectors256 = __builtin_cpu_supports("avx2");
#else
constexpr bool kHaveByteShuffles512 = false;
constexpr bool kHaveVectors256 = false;
#endif
}  // namespace

bool UseByteShuffles512() { return WideVectorsAllowed && kHaveByteShuffles512; }

bool UseVectors256() { return WideVectorsAllowed && kHaveVectors256; }

}  // namespace prism::display
