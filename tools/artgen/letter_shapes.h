#pragma once
// Our own capital letters, drawn as pen strokes over a skeleton: lines and
// elliptical arcs in units of the cap height (baseline y = 0, cap line
// y = 1, x from the letter's left stem to its right side).

#include <optional>
#include <vector>

namespace prism::artgen {

struct Point2 {
  double x = 0.0;
  double y = 0.0;
};

// One straight piece of pen path; arcs are flattened into many of these.
struct PenSegment {
  Point2 from;
  Point2 to;
  // A hairline (serifs) keeps the thin width whatever its direction.
  bool hairline = false;
};

struct Glyph {
  double width = 0.0;
  std::vector<PenSegment> strokes;
  // Drawn only in the serifed style: feet, heads and beaks.
  std::vector<PenSegment> serifs;
};

// The glyph of an upper-case letter, a space or a middle dot; nothing for
// any other character.
std::optional<Glyph> CapitalGlyph(char letter);

}  // namespace prism::artgen
