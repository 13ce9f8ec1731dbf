#pragma once
// The precalculation of start-up step 11: the eight generators in their
// fixed order, each leaving its tables in the TableStore and one progress
// square after "Calculating:".

#include "precalc/number_type.h"

namespace prism::precalc {

void RunTableGenerators(NumberType number_type = NumberType::kDouble);

}  // namespace prism::precalc
