#pragma once
// The display's loops take wider vectors where the processor has them,
// chosen at run time: the build itself assumes no more than SSE2. Every
// path gives the same bytes; tests turn the wide paths off to compare.

namespace prism::display {

// True unless a test has turned the wide paths off.
extern bool WideVectorsAllowed;

// 64-byte vectors with byte permutes (AVX-512 VBMI), on this processor and
// allowed.
bool UseByteShuffles512();

// 32-byte integer vectors (AVX2), on this processor and allowed.
bool UseVectors256();

// 16-byte vectors with byte shuffles (SSSE3), on this processor and allowed.
bool UseByteShuffles128();

}  // namespace prism::display
