/*
 * Asks the processor at start-up which vector extensions it has, then answers each query from that
 * stored result and the shared switch, which is read afresh on every call.
 */
#include "display/wide_vectors.h"

namespace prism::display {

bool WideVectorsAllowed = true;

namespace {
#if defined(__x86_64__) && defined(__GNUC__)
// All three are required, since VBMI's byte permutes build on the other two. Until this file's
// initialisers have run, these flags read false.
const bool kHaveByteShuffles512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
const bool kHaveVectors256 = __builtin_cpu_supports("avx2");
const bool kHaveByteShuffles128 = __builtin_cpu_supports("ssse3");
#else
// With constants of false, setting the switch cannot turn a wide path on here.
constexpr bool kHaveByteShuffles512 = false;
constexpr bool kHaveVectors256 = false;
constexpr bool kHaveByteShuffles128 = false;
#endif
}  // namespace

bool UseByteShuffles512() { return WideVectorsAllowed && kHaveByteShuffles512; }

bool UseVectors256() { return WideVectorsAllowed && kHaveVectors256; }

bool UseByteShuffles128() { return WideVectorsAllowed && kHaveByteShuffles128; }

}  // namespace prism::display
