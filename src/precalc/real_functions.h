#pragma once
// The three transcendental operations of the precalculation, computed in
// Real6 by short series after a reduction of the argument, and the constants
// they share with the generators.

#include <source_location>

#include "precalc/real6.h"

namespace prism::precalc {

// pi as the nearest 40-bit value: 82h 21h A2h DAh 0Fh 49h, 3.1415926535883.
Real6 RealPi();

// Square root. x = 0 gives 0. A negative x raises "Illegal function call"
// through MathErrorHook, naming the caller; should the hook return, the
// result is 0.
Real6 RealSqrt(Real6 x, std::source_location caller = std::source_location::current());
// Arctangent in radians, in (-pi/2, pi/2).
Real6 RealArcTan(Real6 x);
// Cosine of x radians.
Real6 RealCos(Real6 x);

}  // namespace prism::precalc
