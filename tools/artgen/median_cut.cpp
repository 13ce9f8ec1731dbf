/*
 * Starts from one box holding every sample, repeatedly cuts the box with the highest priority in
 * two, and takes each box's weighted mean as the first palette. Refinement then reassigns the
 * samples by nearest colour and recomputes the means. Measure has to run whenever a box's colours
 * change, because the choice of box, the cut axis and the half weight are read from the fields it
 * sets.
 */
#include "median_cut.h"

#include <algorithm>
#include <limits>

namespace prism::artgen {
namespace {

double Axis(Vec3 c, int axis) { return axis == 0 ? c.x : (axis == 1 ? c.y : c.z); }

struct Box {
  std::vector<ColourSample> colours;
  double weight = 0.0;
  // Squared spread of the box along its widest axis, times its size: the
  // box that most deserves a split.
  double priority = 0.0;
  int axis = 0;
};

void Measure(Box& box) {
  Vec3 low{1e30, 1e30, 1e30};
  Vec3 high{-1e30, -1e30, -1e30};
  box.weight = 0.0;
  for (const ColourSample& sample : box.colours) {
    const Vec3 c = sample.colour;
    box.weight += sample.weight;
    low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
    high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
  }
  const Vec3 range = high - low;
  box.axis = range.x >= range.y && range.x >= range.z ? 0 : (range.y >= range.z ? 1 : 2);
  const double widest = Axis(range, box.axis);
  // A lone colour gets -1 and identical colours get 0, so neither is split. The root keeps weight
  // from outdoing spread: range 8 with weight 1 scores 64, range 4 with weight 9 only 48.
  box.priority = box.colours.size() > 1 ? widest * widest * std::sqrt(box.weight) : -1.0;
}

Vec3 Mean(const std::vector<ColourSample>& colours) {
  Vec3 sum{};
  double weight = 0.0;
  for (const ColourSample& c : colours) {
    sum = sum + c.colour * c.weight;
    weight += c.weight;
  }
  return sum / weight;
}

}  // namespace

// Compares squared distances, which order the same as true ones. A tie goes to the lower index,
// and an empty palette yields 0.
int NearestColour(const std::vector<Vec3>& palette, Vec3 colour) {
  int best = 0;
  double best_distance = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Vec3 d = palette[i] - colour;
    const double distance = Dot(d, d);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::vector<Vec3> MedianCutPalette(const std::vector<ColourSample>& samples, int count, int refinement_rounds) {
  if (samples.empty() || count <= 0) return {};
  std::vector<Box> boxes(1);
  boxes[0].colours = samples;
  Measure(boxes[0]);
  while (static_cast<int>(boxes.size()) < count) {
    auto widest = std::max_element(boxes.begin(), boxes.end(),
                                   [](const Box& a, const Box& b) { return a.priority < b.priority; });
    // Even the best box has no spread left to divide, so the palette ends up shorter than count.
    if (widest->priority <= 0.0) break;
    Box& box = *widest;
    const int axis = box.axis;
    std::sort(box.colours.begin(), box.colours.end(), [axis](const ColourSample& sa, const ColourSample& sb) {
      const Vec3 a = sa.colour;
      const Vec3 b = sb.colour;
      // Ties broken on the other axes, so the order is fully determined.
      if (Axis(a, axis) != Axis(b, axis)) return Axis(a, axis) < Axis(b, axis);
      if (a.x != b.x) return a.x < b.x;
      if (a.y != b.y) return a.y < b.y;
      return a.z < b.z;
    });
    // The weighted median.
    double running = 0.0;
    std::size_t half = 0;
    while (half + 1 < box.colours.size() && running + box.colours[half].weight < box.weight / 2.0) {
      running += box.colours[half].weight;
      ++half;
    }
    // The sample that brings the running weight to half goes to the upper box: weights 1, 2, 1
    // stop at half = 1. A heavy first sample stops at 0, which is raised to 1 so that the lower
    // box is not empty.
    half = std::max<std::size_t>(half, 1);
    Box upper;
    upper.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(half), box.colours.end());
    box.colours.resize(half);
    // Both boxes are measured before push_back, which may reallocate the vector and leave the
    // reference dangling.
    Measure(box);
    Measure(upper);
    boxes.push_back(std::move(upper));
  }
  std::vector<Vec3> palette;
  for (const Box& box : boxes) palette.push_back(Mean(box.colours));

  // Lloyd's refinement: every sample to its nearest colour, every colour to
  // the mean of its samples. Colours left without samples are dropped.
  for (int round = 0; round < refinement_rounds; ++round) {
    std::vector<Vec3> sums(palette.size());
    std::vector<double> weights(palette.size(), 0.0);
    for (const ColourSample& s : samples) {
      const auto k = static_cast<std::size_t>(NearestColour(palette, s.colour));
      sums[k] = sums[k] + s.colour * s.weight;
      weights[k] += s.weight;
    }
    std::vector<Vec3> next;
    for (std::size_t k = 0; k < palette.size(); ++k) {
      if (weights[k] > 0.0) next.push_back(sums[k] / weights[k]);
    }
    palette = std::move(next);
  }
  return palette;
}

}  // namespace prism::artgen
