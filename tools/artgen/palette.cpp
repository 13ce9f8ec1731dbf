/*
 * Builds 256-entry palettes from a few colour stops. RampPalette splits the stops into red, green
 * and blue, runs MonotoneCurve on each, and joins the curves again through SetEntry. The curves
 * stay in doubles until SetEntry rounds them to levels, so rounding happens once per component.
 */
#include "palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace prism::artgen {
namespace {

std::uint8_t ToLevel(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 63L)); }

// Monotone cubic interpolation of one component (Fritsch-Carlson): smooth
// like a spline, yet it never overshoots between stops, so a ramp whose
// stops rise keeps rising at every entry.
std::vector<double> MonotoneCurve(const std::vector<double>& xs, const std::vector<double>& ys) {
  const std::size_t n = xs.size();
  std::vector<double> curve(kPaletteEntries);
  // A single stop has no segment to take a slope from, so its value fills the whole curve.
  if (n == 1) {
    std::fill(curve.begin(), curve.end(), ys[0]);
    return curve;
  }
  std::vector<double> slope(n - 1);
  // The stop positions must strictly increase; two equal ones would divide by zero here.
  for (std::size_t k = 0; k + 1 < n; ++k) slope[k] = (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]);
  std::vector<double> tangent(n);
  tangent[0] = slope[0];
  tangent[n - 1] = slope[n - 2];
  for (std::size_t k = 1; k + 1 < n; ++k) {
    // Slopes 2 and 4 give a tangent of 3. Where the slope changes sign, as with 2 and -1, the
    // curve goes level, so the stop itself is the peak or the dip.
    tangent[k] = slope[k - 1] * slope[k] <= 0.0 ? 0.0 : (slope[k - 1] + slope[k]) / 2.0;
  }
  for (std::size_t k = 0; k + 1 < n; ++k) {
    // A flat segment needs level tangents at both ends, or the curve would bulge between two equal
    // stops. It also avoids dividing by the zero slope below.
    if (slope[k] == 0.0) {
      tangent[k] = 0.0;
      tangent[k + 1] = 0.0;
      continue;
    }
    const double a = tangent[k] / slope[k];
    const double b = tangent[k + 1] / slope[k];
    const double h = a * a + b * b;
    // Keeps the tangent pair, relative to the slope, within a circle of radius 3, which is enough
    // to keep the segment monotone. For 4 and 3, h is 25 and t is 0.6, giving 2.4 and 1.8.
    if (h > 9.0) {
      const double t = 3.0 / std::sqrt(h);
      tangent[k] = t * a * slope[k];
      tangent[k + 1] = t * b * slope[k];
    }
  }
  for (int i = 0; i < kPaletteEntries; ++i) {
    const double x = i;
    if (x <= xs.front()) {
      curve[static_cast<std::size_t>(i)] = ys.front();
      continue;
    }
    if (x >= xs.back()) {
      curve[static_cast<std::size_t>(i)] = ys.back();
      continue;
    }
    // The search ends because x is below the last stop here.
    std::size_t k = 0;
    while (x >= xs[k + 1]) ++k;
    const double h = xs[k + 1] - xs[k];
    const double t = (x - xs[k]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Cubic Hermite form: t = 0 gives the left stop and t = 1 the right one. The tangents are per
    // palette index, so h rescales them to the unit interval of t.
    curve[static_cast<std::size_t>(i)] = (2 * t3 - 3 * t2 + 1) * ys[k] + (t3 - 2 * t2 + t) * h * tangent[k] +
                                         (-2 * t3 + 3 * t2) * ys[k + 1] + (t3 - t2) * h * tangent[k + 1];
  }
  return curve;
}

}  // namespace

void SetEntry(PaletteBytes& palette, int index, LevelColour colour) {
  const auto at = static_cast<std::size_t>(index) * 3;
  palette[at] = ToLevel(colour.red);
  palette[at + 1] = ToLevel(colour.green);
  palette[at + 2] = ToLevel(colour.blue);
}

// Gives back the stored levels, so a colour set as 10.4 reads as 10.
LevelColour Entry(const PaletteBytes& palette, int index) {
  const auto at = static_cast<std::size_t>(index) * 3;
  return {static_cast<double>(palette[at]), static_cast<double>(palette[at + 1]),
          static_cast<double>(palette[at + 2])};
}

PaletteBytes RampPalette(std::initializer_list<ColourStop> stops) {
  std::vector<double> xs;
  std::vector<double> reds;
  std::vector<double> greens;
  std::vector<double> blues;
  for (const ColourStop& stop : stops) {
    xs.push_back(stop.index);
    reds.push_back(stop.colour.red);
    greens.push_back(stop.colour.green);
    blues.push_back(stop.colour.blue);
  }
  const std::vector<double> red = MonotoneCurve(xs, reds);
  const std::vector<double> green = MonotoneCurve(xs, greens);
  const std::vector<double> blue = MonotoneCurve(xs, blues);
  PaletteBytes palette{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    const auto k = static_cast<std::size_t>(i);
    SetEntry(palette, i, {red[k], green[k], blue[k]});
  }
  return palette;
}

}  // namespace prism::artgen
