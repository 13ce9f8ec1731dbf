#pragma once
// The program's one pseudo-random generator. It starts at 0 and is never
// reseeded: the plasma texture draws first, and the scenes that draw later
// continue the same sequence, so every run shows the same pictures.

#include <cstdint>

#include "precalc/real6.h"

namespace prism::precalc {

extern std::uint32_t RandSeed;

// RandSeed := RandSeed x 134,775,813 + 1, modulo 2^32.
void StepRandSeed();
// Steps once; (RandSeed >> 16) mod n, and 0 for n = 0.
std::uint16_t RandomInt(std::uint16_t n);
// Steps once; RandSeed / 2^32 exactly, in [0, 1).
Real6 RandomUnit();

}  // namespace prism::precalc
