/*
 * Provides the arithmetic for building samples: sine, noise, filtering, shaping and conversion to
 * bytes. Signals stay in doubles until ToUnsigned8 scales a finished one by its peak. The noise
 * source and the low-pass filter carry state from call to call, so their output depends on the
 * order of calls.
 */
#include "music/synth.h"

#include <algorithm>
#include <cmath>

namespace prism::artgen {

double SineTurns(double turns) {
  // Floor also brings negative turns into [0, 1): -0.25 becomes 0.75, then 0.25 with the sign
  // flipped, which gives -1.
  double x = turns - std::floor(turns);
  double sign = 1.0;
  if (x >= 0.5) {
    x -= 0.5;
    sign = -1.0;
  }
  // Fold [0.25, 0.5) onto (0, 0.25] so the series only sees 0..pi/2, where
  // terms up to the 15th power leave less than 1e-11 of error.
  if (x > 0.25) x = 0.5 - x;
  double t = kTwoPi * x;
  double t2 = t * t;
  // Horner's scheme: the Taylor series is summed from its last coefficient, 1/15!, back to the
  // first.
  double sum = 1.0 / 1307674368000.0;
  sum = 1.0 / 6227020800.0 - t2 * sum;
  sum = 1.0 / 39916800.0 - t2 * sum;
  sum = 1.0 / 362880.0 - t2 * sum;
  sum = 1.0 / 5040.0 - t2 * sum;
  sum = 1.0 / 120.0 - t2 * sum;
  sum = 1.0 / 6.0 - t2 * sum;
  sum = 1.0 - t2 * sum;
  return sign * t * sum;
}

SineTable::SineTable(int size) : values_(static_cast<std::size_t>(size)) {
  for (int i = 0; i < size; ++i) values_[static_cast<std::size_t>(i)] = SineTurns(static_cast<double>(i) / size);
}

double SineTable::At(long long index) const {
  long long n = static_cast<long long>(values_.size());
  long long wrapped = index % n;
  // The remainder keeps the sign of the index: with 256 entries, -1 becomes 255.
  if (wrapped < 0) wrapped += n;
  return values_[static_cast<std::size_t>(wrapped)];
}

// A state of zero would map to itself for good, so it must start nonzero.
std::uint32_t NoiseSource::NextBits() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

double NoiseSource::Next() {
  // The top 24 bits give an evenly spaced value in [-1, 1).
  return static_cast<double>(NextBits() >> 8) / 8388608.0 - 1.0;
}

OnePoleLowpass::OnePoleLowpass(double cutoff_fraction) {
  // w / (1 + w) follows 1 - e^-w closely for the cutoffs used here and needs
  // no exponential.
  double w = kTwoPi * cutoff_fraction;
  coefficient_ = w / (1.0 + w);
}

double OnePoleLowpass::Process(double input) {
  state_ += coefficient_ * (input - state_);
  return state_;
}

double SoftClip(double x) { return x / (1.0 + std::fabs(x)); }

double SmoothStep(double t) {
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  return t * t * (3.0 - 2.0 * t);
}

double Peak(const std::vector<double>& signal) {
  double peak = 0.0;
  for (double v : signal) peak = std::max(peak, std::fabs(v));
  return peak;
}

std::vector<std::uint8_t> ToUnsigned8(const std::vector<double>& signal, double peak_fraction) {
  double peak = Peak(signal);
  // A silent signal gets scale 0 instead of a division by zero, and comes out as all 128.
  double scale = peak > 0.0 ? 127.0 * peak_fraction / peak : 0.0;
  std::vector<std::uint8_t> out(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    double level = std::floor(signal[i] * scale + 0.5);
    // Keeps the range symmetric around 128, so the bytes run from 1 to 255.
    level = std::clamp(level, -127.0, 127.0);
    out[i] = static_cast<std::uint8_t>(static_cast<int>(level) + 128);
  }
  return out;
}

}  // namespace prism::artgen
