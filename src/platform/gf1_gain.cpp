#include "platform/gf1_gain.h"

#include <cmath>

namespace prism::platform {

namespace {

Gf1PanLaw MakePanLaw() {
  // The card attenuates by 128 x log2(15 / p) volume steps of 1/256 octave,
  // which is the square root of p / 15 as a linear factor. Position 0 mutes
  // the right side and 15 the left.
  Gf1PanLaw law;
  for (int position = 0; position < 16; ++position) {
    law.left[position] = static_cast<float>(std::sqrt((15 - position) / 15.0));
    law.right[position] = static_cast<float>(std::sqrt(position / 15.0));
  }
  return law;
}

}  // namespace

const Gf1PanLaw& PanLaw() {
  static const Gf1PanLaw law = MakePanLaw();
  return law;
}

}  // namespace prism::platform
