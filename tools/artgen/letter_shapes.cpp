/*
 * Turns a character into a pen skeleton: straight stroke pieces and, in a separate list, the
 * hairline serifs. CapitalGlyph picks a recipe by character and runs it as one chained expression
 * on a temporary builder, whose calls append to the same glyph until Build hands it back. Curves
 * are cut into short chords on the way in, so a finished glyph holds nothing but line segments.
 * Nothing checks that neighbouring strokes meet; the coordinates in each recipe have to agree by
 * themselves.
 */
#include "letter_shapes.h"

#include <cmath>
#include <initializer_list>

#include "exact_math.h"
#include "vec3.h"

namespace prism::artgen {
namespace {

// Builds one glyph stroke by stroke.
class GlyphBuilder {
 public:
  // The width is taken as given and never derived from the strokes, so a change to a letter's
  // shape needs its width changed by hand.
  explicit GlyphBuilder(double width) { glyph_.width = width; }

  // Joins consecutive points, so n points give n - 1 segments and a single point draws nothing.
  // Each call starts a fresh path: two calls are not connected unless they repeat a point.
  GlyphBuilder& Line(std::initializer_list<Point2> points) {
    const Point2* previous = nullptr;
    for (const Point2& p : points) {
      if (previous != nullptr) glyph_.strokes.push_back({*previous, p, false});
      previous = &p;
    }
    return *this;
  }

  // An elliptical arc from angle `from` to angle `to` (degrees, counter-
  // clockwise when to > from), flattened into 4-degree pieces.
  GlyphBuilder& Arc(Point2 centre, double rx, double ry, double from, double to) {
    // Rounding up keeps every piece at 4 degrees or less: a full turn gives 90 pieces, and J's 170
    // degrees give 43 rather than 42.5. The sign of the sweep is dropped here only; the loop below
    // still follows it.
    const int pieces = std::max(2, static_cast<int>(std::ceil(std::fabs(to - from) / 4.0)));
    Point2 previous = OnEllipse(centre, rx, ry, from);
    for (int i = 1; i <= pieces; ++i) {
      // Each angle is worked out from the start rather than from the previous one, so rounding
      // does not build up and the last piece ends at `to`.
      const Point2 next = OnEllipse(centre, rx, ry, from + (to - from) * i / pieces);
      glyph_.strokes.push_back({previous, next, false});
      previous = next;
    }
    return *this;
  }

  // A horizontal serif of the given reach each side of a stem end.
  GlyphBuilder& Foot(Point2 at, double left = 0.11, double right = 0.11) {
    // Also used at the cap line, for the heads of stems. A reach of 0 on one side suits a corner
    // where a horizontal stroke already leaves the stem, as on the right of B, D and E.
    glyph_.serifs.push_back({{at.x - left, at.y}, {at.x + right, at.y}, true});
    return *this;
  }

  // A short vertical beak at an open stroke's end (C, G, S, E, F, T, Z).
  GlyphBuilder& Beak(Point2 at, double up, double down) {
    // Both reaches are positive lengths measured from the stroke's end: E's top beak (0.0, 0.13)
    // hangs from the cap line, its bottom one (0.13, 0.0) rises from the baseline.
    glyph_.serifs.push_back({{at.x, at.y - down}, {at.x, at.y + up}, true});
    return *this;
  }

  // Returns a copy, because the builder is usually a temporary that is gone once the return
  // statement ends.
  Glyph Build() const { return glyph_; }

 private:
  // The angle is the ellipse's parameter, not the direction seen from the centre, when the radii
  // differ: 48 degrees on C lands at about (0.668, 0.872), which lies some 54 degrees up. As y
  // points up, growing angles run counter-clockwise.
  static Point2 OnEllipse(Point2 centre, double rx, double ry, double degrees) {
    const double a = degrees * kPi / 180.0;
    return {centre.x + rx * exact::Cos(a), centre.y + ry * exact::Sin(a)};
  }

  Glyph glyph_;
};

}  // namespace

// Matches the character exactly, so lower-case letters get no glyph.
std::optional<Glyph> CapitalGlyph(char letter) {
  switch (letter) {
    case ' ':
      // A glyph with a width but no strokes, which differs from the empty result for an unknown
      // character.
      return GlyphBuilder(0.30).Build();
    case '.':
      // A middle dot, as a separator; a tiny closed loop draws a round spot.
      return GlyphBuilder(0.06).Arc({0.03, 0.5}, 0.03, 0.03, 0, 360).Build();
    case 'A':
      return GlyphBuilder(0.72)
          .Line({{0.0, 0.0}, {0.36, 1.0}, {0.72, 0.0}})
          .Line({{0.15, 0.32}, {0.57, 0.32}})
          .Foot({0.0, 0.0})
          .Foot({0.72, 0.0})
          .Build();
    case 'B':
      // The bowls sweep from 90 down to -90, through 0, and so bulge to the right. They share the
      // height 0.53 (0.765 - 0.235 and 0.265 + 0.265); the short line from 0.29 to 0.32 bridges
      // their different starting points.
      return GlyphBuilder(0.58)
          .Line({{0.0, 0.0}, {0.0, 1.0}, {0.29, 1.0}})
          .Arc({0.29, 0.765}, 0.22, 0.235, 90, -90)
          .Line({{0.29, 0.53}, {0.0, 0.53}})
          .Line({{0.29, 0.53}, {0.32, 0.53}})
          .Arc({0.32, 0.265}, 0.26, 0.265, 90, -90)
          .Line({{0.32, 0.0}, {0.0, 0.0}})
          .Foot({0.0, 0.0}, 0.11, 0.0)
          .Foot({0.0, 1.0}, 0.11, 0.0)
          .Build();
    case 'C':
      // Sweeping from 48 up to 312 passes through 180 and leaves the gap on the right. The beaks
      // repeat the arc's centre, radii and end angles, so change them together.
      return GlyphBuilder(0.70)
          .Arc({0.40, 0.5}, 0.40, 0.5, 48, 312)
          .Beak({0.40 + 0.40 * exact::Cos(48 * kPi / 180), 0.5 + 0.5 * exact::Sin(48 * kPi / 180)}, 0.02, 0.14)
          .Beak({0.40 + 0.40 * exact::Cos(312 * kPi / 180), 0.5 + 0.5 * exact::Sin(312 * kPi / 180)}, 0.14, 0.02)
          .Build();
    case 'D':
      return GlyphBuilder(0.70)
          .Line({{0.25, 0.0}, {0.0, 0.0}, {0.0, 1.0}, {0.25, 1.0}})
          .Arc({0.25, 0.5}, 0.45, 0.5, 90, -90)
          .Foot({0.0, 0.0}, 0.11, 0.0)
          .Foot({0.0, 1.0}, 0.11, 0.0)
          .Build();
    case 'E':
      return GlyphBuilder(0.52)
          .Line({{0.52, 1.0}, {0.0, 1.0}, {0.0, 0.0}, {0.52, 0.0}})
          .Line({{0.0, 0.53}, {0.42, 0.53}})
          .Foot({0.0, 0.0}, 0.11, 0.0)
          .Foot({0.0, 1.0}, 0.11, 0.0)
          .Beak({0.52, 1.0}, 0.0, 0.13)
          .Beak({0.52, 0.0}, 0.13, 0.0)
          .Build();
    case 'F':
      return GlyphBuilder(0.50)
          .Line({{0.50, 1.0}, {0.0, 1.0}, {0.0, 0.0}})
          .Line({{0.0, 0.52}, {0.40, 0.52}})
          .Foot({0.0, 0.0})
          .Foot({0.0, 1.0}, 0.11, 0.0)
          .Beak({0.50, 1.0}, 0.0, 0.13)
          .Build();
    case 'G':
      // The arc stops at 352 degrees, about (0.796, 0.430), where the bar and the short stem meet
      // at (0.80, 0.43).
      return GlyphBuilder(0.76)
          .Arc({0.40, 0.5}, 0.40, 0.5, 48, 352)
          .Line({{0.80, 0.43}, {0.80, 0.05}})
          .Line({{0.50, 0.43}, {0.80, 0.43}})
          .Beak({0.40 + 0.40 * exact::Cos(48 * kPi / 180), 0.5 + 0.5 * exact::Sin(48 * kPi / 180)}, 0.02, 0.14)
          .Build();
    case 'H':
      return GlyphBuilder(0.70)
          .Line({{0.0, 0.0}, {0.0, 1.0}})
          .Line({{0.70, 0.0}, {0.70, 1.0}})
          .Line({{0.0, 0.53}, {0.70, 0.53}})
          .Foot({0.0, 0.0})
          .Foot({0.0, 1.0})
          .Foot({0.70, 0.0})
          .Foot({0.70, 1.0})
          .Build();
    case 'I':
      // Width measures the skeleton alone: a bare stem has none, though its serifs reach 0.11 to
      // each side.
      return GlyphBuilder(0.0).Line({{0.0, 0.0}, {0.0, 1.0}}).Foot({0.0, 0.0}).Foot({0.0, 1.0}).Build();
    case 'J':
      return GlyphBuilder(0.42)
          .Line({{0.42, 1.0}, {0.42, 0.26}})
          .Arc({0.21, 0.26}, 0.21, 0.26, 0, -170)
          .Foot({0.42, 1.0})
          .Build();
    case 'K':
      // The leg starts on the arm, which rises at 45 degrees from (0, 0.38) and so passes through
      // (0.21, 0.59).
      return GlyphBuilder(0.64)
          .Line({{0.0, 0.0}, {0.0, 1.0}})
          .Line({{0.62, 1.0}, {0.0, 0.38}})
          .Line({{0.21, 0.59}, {0.64, 0.0}})
          .Foot({0.0, 0.0})
          .Foot({0.0, 1.0})
          .Foot({0.62, 1.0})
          .Foot({0.64, 0.0})
          .Build();
    case 'L':
      return GlyphBuilder(0.50)
          .Line({{0.0, 1.0}, {0.0, 0.0}, {0.50, 0.0}})
          .Foot({0.0, 1.0})
          .Foot({0.0, 0.0}, 0.11, 0.0)
          .Beak({0.50, 0.0}, 0.13, 0.0)
          .Build();
    case 'M':
      return GlyphBuilder(0.86)
          .Line({{0.0, 0.0}, {0.04, 1.0}, {0.43, 0.08}, {0.82, 1.0}, {0.86, 0.0}})
          .Foot({0.0, 0.0})
          .Foot({0.86, 0.0})
          .Build();
    case 'N':
      return GlyphBuilder(0.70)
          .Line({{0.0, 0.0}, {0.0, 1.0}, {0.70, 0.0}, {0.70, 1.0}})
          .Foot({0.0, 0.0})
          .Foot({0.70, 1.0})
          .Build();
    case 'O':
      return GlyphBuilder(0.82).Arc({0.41, 0.5}, 0.41, 0.5, 0, 360).Build();
    case 'P':
      return GlyphBuilder(0.56)
          .Line({{0.0, 0.0}, {0.0, 1.0}, {0.30, 1.0}})
          .Arc({0.30, 0.74}, 0.26, 0.26, 90, -90)
          .Line({{0.30, 0.48}, {0.0, 0.48}})
          .Foot({0.0, 0.0})
          .Foot({0.0, 1.0}, 0.11, 0.0)
          .Build();
    case 'Q':
      // The tail deliberately leaves the usual box, ending below the baseline and 0.04 beyond the
      // width.
      return GlyphBuilder(0.82)
          .Arc({0.41, 0.5}, 0.41, 0.5, 0, 360)
          .Line({{0.50, 0.20}, {0.86, -0.10}})
          .Build();
    case 'R':
      return GlyphBuilder(0.62)
          .Line({{0.0, 0.0}, {0.0, 1.0}, {0.30, 1.0}})
          .Arc({0.30, 0.745}, 0.255, 0.255, 90, -90)
          .Line({{0.30, 0.49}, {0.0, 0.49}})
          .Line({{0.24, 0.49}, {0.62, 0.0}})
          .Foot({0.0, 0.0})
          .Foot({0.0, 1.0}, 0.11, 0.0)
          .Foot({0.62, 0.0}, 0.06, 0.12)
          .Build();
    case 'S':
      // Both arcs meet at (0.27, 0.52), as 0.76 - 0.24 = 0.26 + 0.26. The upper one runs
      // counter-clockwise and the lower one clockwise, which makes the bend reverse there.
      return GlyphBuilder(0.54)
          .Arc({0.27, 0.76}, 0.235, 0.24, 28, 270)
          .Arc({0.27, 0.26}, 0.27, 0.26, 90, -152)
          .Beak({0.27 + 0.235 * exact::Cos(28 * kPi / 180), 0.76 + 0.24 * exact::Sin(28 * kPi / 180)}, 0.02, 0.12)
          .Beak({0.27 + 0.27 * exact::Cos(-152 * kPi / 180), 0.26 + 0.26 * exact::Sin(-152 * kPi / 180)}, 0.12, 0.02)
          .Build();
    case 'T':
      return GlyphBuilder(0.62)
          .Line({{0.0, 1.0}, {0.62, 1.0}})
          .Line({{0.31, 1.0}, {0.31, 0.0}})
          .Foot({0.31, 0.0})
          .Beak({0.0, 1.0}, 0.0, 0.13)
          .Beak({0.62, 1.0}, 0.0, 0.13)
          .Build();
    case 'U':
      // From 180 to 360 the arc dips through 270, touching the baseline, and joins the two stems
      // at y = 0.33.
      return GlyphBuilder(0.68)
          .Line({{0.0, 1.0}, {0.0, 0.33}})
          .Arc({0.34, 0.33}, 0.34, 0.33, 180, 360)
          .Line({{0.68, 0.33}, {0.68, 1.0}})
          .Foot({0.0, 1.0})
          .Foot({0.68, 1.0})
          .Build();
    case 'V':
      return GlyphBuilder(0.70)
          .Line({{0.0, 1.0}, {0.35, 0.0}, {0.70, 1.0}})
          .Foot({0.0, 1.0})
          .Foot({0.70, 1.0})
          .Build();
    case 'W':
      return GlyphBuilder(1.0)
          .Line({{0.0, 1.0}, {0.23, 0.0}, {0.5, 0.86}, {0.77, 0.0}, {1.0, 1.0}})
          .Foot({0.0, 1.0})
          .Foot({1.0, 1.0})
          .Build();
    case 'X':
      return GlyphBuilder(0.66)
          .Line({{0.0, 1.0}, {0.66, 0.0}})
          .Line({{0.0, 0.0}, {0.66, 1.0}})
          .Foot({0.0, 0.0})
          .Foot({0.0, 1.0})
          .Foot({0.66, 0.0})
          .Foot({0.66, 1.0})
          .Build();
    case 'Y':
      return GlyphBuilder(0.66)
          .Line({{0.0, 1.0}, {0.33, 0.48}, {0.66, 1.0}})
          .Line({{0.33, 0.48}, {0.33, 0.0}})
          .Foot({0.33, 0.0})
          .Foot({0.0, 1.0})
          .Foot({0.66, 1.0})
          .Build();
    case 'Z':
      return GlyphBuilder(0.60)
          .Line({{0.0, 1.0}, {0.60, 1.0}, {0.0, 0.0}, {0.60, 0.0}})
          .Beak({0.0, 1.0}, 0.0, 0.13)
          .Beak({0.60, 0.0}, 0.13, 0.0)
          .Build();
    default:
      return std::nullopt;
  }
}

}  // namespace prism::artgen
