/*
 * Text is laid out as pen strokes in units of one pixel width, with y running down, and then
 * sampled on the banner's pixels. RenderBanner first measures the whole text so that it can be
 * centred, then puts glyph strokes, serifs and side rules into an InkGrid. The pixel loop tests
 * sample points against that grid, so whatever should show has to be added before it.
 */
#include "banner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "exact_math.h"
#include "letter_shapes.h"
#include "vec3.h"

namespace prism::artgen {
namespace {

// One line of the 400-line screen is 0.6 of a pixel's width tall (320 x 400
// shown at 4:3).
constexpr double kLineHeight = 0.6;
constexpr int kSamplesX = 4;
constexpr int kSamplesY = 4;
// Segments are sorted into square cells of this many pixel widths, so that
// a sample looks only at the strokes near it.
constexpr double kCellSize = 4.0;

struct InkSegment {
  Point2 a;
  Point2 b;
  double radius = 0.0;
};

double DistanceToSegment(Point2 p, const InkSegment& s) {
  const double dx = s.b.x - s.a.x;
  const double dy = s.b.y - s.a.y;
  const double length2 = dx * dx + dy * dy;
  // A zero-length segment counts as the point a, which avoids dividing by zero. Clamping t
  // measures from the nearer end beyond either end, so strokes have round ends.
  double t = length2 > 0.0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return exact::Hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

// Width of a broad pen moving in this direction: widest across the nib.
double PenWidth(const BannerStyle& style, double dx, double dy) {
  if (dx == 0.0 && dy == 0.0) return style.thick;
  const double direction = exact::Atan2(dy, dx);
  // Dropping the sign gives a stroke the same width drawn from either end. With the pen at 20
  // degrees, a stroke at 20 gets thin and one at 110 gets thick; an upright between 0.10 and 0.15
  // gets 0.10 + 0.05 x sin 70 = 0.147.
  const double across = std::fabs(exact::Sin(direction - style.pen_degrees * kPi / 180.0));
  return style.thin + (style.thick - style.thin) * across;
}

class InkGrid {
 public:
  InkGrid(double width, double height)
      : columns_(static_cast<int>(std::ceil(width / kCellSize)) + 1),
        rows_(static_cast<int>(std::ceil(height / kCellSize)) + 1),
        cells_(static_cast<std::size_t>(columns_ * rows_)) {}

  // Files the segment under each cell its bounding box touches, grown by the radius, so Inked
  // finds it from the point's own cell without looking at neighbours. A diagonal is also listed in
  // cells it misses; that costs time, not accuracy, as Inked measures the true distance.
  void Add(const InkSegment& s) {
    const int index = static_cast<int>(segments_.size());
    segments_.push_back(s);
    const int x0 = CellOf(std::min(s.a.x, s.b.x) - s.radius, columns_);
    const int x1 = CellOf(std::max(s.a.x, s.b.x) + s.radius, columns_);
    const int y0 = CellOf(std::min(s.a.y, s.b.y) - s.radius, rows_);
    const int y1 = CellOf(std::max(s.a.y, s.b.y) + s.radius, rows_);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(index);
    }
  }

  bool Inked(Point2 p) const {
    const int cx = CellOf(p.x, columns_);
    const int cy = CellOf(p.y, rows_);
    for (int index : cells_[static_cast<std::size_t>(cy * columns_ + cx)]) {
      const InkSegment& s = segments_[static_cast<std::size_t>(index)];
      if (DistanceToSegment(p, s) <= s.radius) return true;
    }
    return false;
  }

 private:
  // Positions outside the banner fall into the edge cells, so overhanging strokes are kept and no
  // index leaves the grid.
  static int CellOf(double v, int count) {
    return std::clamp(static_cast<int>(std::floor(v / kCellSize)), 0, count - 1);
  }

  int columns_;
  int rows_;
  std::vector<std::vector<int>> cells_;
  std::vector<InkSegment> segments_;
};

}  // namespace

std::vector<std::uint8_t> RenderBanner(std::string_view text, int lines, const BannerStyle& style) {
  struct Placed {
    Glyph glyph;
    double scale = 0.0;
  };
  std::vector<Placed> placed;
  double advance = 0.0;
  for (char c : text) {
    const bool small = std::islower(static_cast<unsigned char>(c)) != 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::optional<Glyph> glyph = CapitalGlyph(upper);
    if (!glyph) std::abort();
    const double scale = style.cap_height * (small ? style.small_cap_scale : 1.0);
    // Tracking goes between letters only, so advance ends at the last letter's right side and the
    // text centres properly.
    if (!placed.empty()) advance += style.tracking * style.cap_height;
    placed.push_back({*glyph, scale});
    advance += glyph->width * scale;
  }

  const double width = kBannerWidth;
  const double height = lines * kLineHeight;
  InkGrid ink(width, height);
  double pen_x = (width - advance) / 2.0;
  const double first_x = pen_x;
  for (const Placed& p : placed) {
    // Small capitals keep a little more weight than their size would give,
    // or they look pale next to the full capitals.
    const double weight = p.scale == style.cap_height ? p.scale : p.scale * 1.1;
    auto to_screen = [&](Point2 g) { return Point2{pen_x + g.x * p.scale, style.baseline - g.y * p.scale}; };
    for (const PenSegment& s : p.glyph.strokes) {
      // In the first banner a small capital has scale 12.5 x 0.76 = 9.5 and weight 10.45, so its
      // thickest stroke is 0.15 x 10.45 = 1.57 wide instead of 1.43.
      const double w = PenWidth(style, s.to.x - s.from.x, s.to.y - s.from.y) * weight;
      ink.Add({to_screen(s.from), to_screen(s.to), w / 2.0});
    }
    if (style.serifs) {
      for (const PenSegment& s : p.glyph.serifs) ink.Add({to_screen(s.from), to_screen(s.to), style.thin * weight / 2.0});
    }
    pen_x += p.glyph.width * p.scale + style.tracking * style.cap_height;
  }
  if (style.rule_length > 0.0) {
    const double gap = 0.9 * style.cap_height;
    const double mid = style.baseline - 0.5 * style.cap_height;
    const double rule_width = style.thin * style.cap_height;
    // pen_x has moved one tracking space past the text by now, so the right end comes from
    // advance.
    const double last_x = first_x + advance;
    for (double side : {-1.0, 1.0}) {
      const double inner = side < 0 ? first_x - gap : last_x + gap;
      const double outer = inner + side * style.rule_length;
      ink.Add({{inner, mid}, {outer, mid}, rule_width / 2.0});
      // A small diamond closes each rule; its height is in lines' terms so
      // that it looks square on screen.
      const double d = 0.12 * style.cap_height;
      for (double end : {inner, outer}) {
        // Seven upright strokes fill the diamond, from a dot at either side to d above and below
        // the middle. At cap height 22 and thin 0.06 they stand 0.88 apart and are 1.32 wide, so
        // they overlap without gaps.
        for (int k = 0; k <= 6; ++k) {
          const double t = k / 6.0;
          const double half = d * (1.0 - std::fabs(2.0 * t - 1.0));
          const double x = end - d + 2.0 * d * t;
          ink.Add({{x, mid - half}, {x, mid + half}, rule_width / 2.0});
        }
      }
    }
  }

  std::vector<std::uint8_t> banner(static_cast<std::size_t>(kBannerWidth * lines), 0);
  for (int line = 0; line < lines; ++line) {
    for (int column = 0; column < kBannerWidth; ++column) {
      int inked = 0;
      for (int sy = 0; sy < kSamplesY; ++sy) {
        for (int sx = 0; sx < kSamplesX; ++sx) {
          const Point2 p{column + (sx + 0.5) / kSamplesX, (line + (sy + 0.5) / kSamplesY) * kLineHeight};
          if (ink.Inked(p)) ++inked;
        }
      }
      // Half covered or more: ink. A one-colour overlay has no grey levels,
      // so the edge falls where the ideal shape's edge crosses the pixel.
      if (2 * inked >= kSamplesX * kSamplesY) banner[static_cast<std::size_t>(line * kBannerWidth + column)] = kBannerInk;
    }
  }
  return banner;
}

std::vector<std::uint8_t> BuildFirstBanner() {
  BannerStyle style;
  style.cap_height = 12.5;
  style.baseline = 17.0;
  style.thick = 0.15;
  style.thin = 0.10;
  style.tracking = 0.30;
  style.serifs = false;
  return RenderBanner(kFirstBannerText, kFirstBannerLines, style);
}

std::vector<std::uint8_t> BuildSecondBanner() {
  BannerStyle style;
  style.cap_height = 22.0;
  // Centres the capitals: 45 lines are 27 high, so the baseline is 13.5 + 11 = 24.5. The 11 is
  // half the cap height and has to change with it.
  style.baseline = 0.5 * kSecondBannerLines * kLineHeight + 11.0;
  style.thick = 0.2;
  style.thin = 0.06;
  style.tracking = 0.62;
  style.serifs = true;
  style.rule_length = 46.0;
  return RenderBanner(kSecondBannerText, kSecondBannerLines, style);
}

}  // namespace prism::artgen
