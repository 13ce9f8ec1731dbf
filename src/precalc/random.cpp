#include "precalc/random.h"

namespace prism::precalc {

std::uint32_t RandSeed = 0;

namespace {
constexpr std::uint32_t kRandMultiplier = 0x08088405;
}

void StepRandSeed() {
  // Unsigned 32-bit arithmetic: the product wraps modulo 2^32 as intended.
  RandSeed = RandSeed * kRandMultiplier + 1u;
}

std::uint16_t RandomInt(std::uint16_t n) {
  StepRandSeed();
  if (n == 0) return 0;
  return static_cast<std::uint16_t>((RandSeed >> 16) % n);
}

Real6 RandomUnit() {
  StepRandSeed();
  return Real6::FromUnsigned(RandSeed).Scaled(-32);
}

}  // namespace prism::precalc
