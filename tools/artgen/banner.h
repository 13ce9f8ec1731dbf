#pragma once
// The two text banners: one-colour overlays, 0 where transparent and 255
// where lettered. They are laid over the 320 x 400 screen lines, whose
// pixels look 1.67 times wider than tall at 4:3, so the lettering is drawn
// in screen proportions and then sampled on that grid.

#include <cstdint>
#include <string_view>
#include <vector>

namespace prism::artgen {

inline constexpr int kBannerWidth = 320;
inline constexpr int kFirstBannerLines = 38;
inline constexpr int kSecondBannerLines = 45;
inline constexpr std::uint8_t kBannerInk = 255;

struct BannerStyle {
  // Heights in screen pixel widths (one line is 0.6 of that).
  double cap_height = 12.0;
  double baseline = 20.0;
  // Lower-case letters of the text are set as capitals this much smaller.
  double small_cap_scale = 0.76;
  // Broad-pen widths, in cap heights, and the pen's angle: strokes across
  // the pen are thick, strokes along it thin.
  double thick = 0.14;
  double thin = 0.08;
  double pen_degrees = 20.0;
  bool serifs = false;
  // Extra space between letters, in cap heights.
  double tracking = 0.2;
  // Hairline rules with a diamond at their ends, left and right of the text.
  double rule_length = 0.0;
};

// 320 x lines bytes, row-major. Every character of the text must have a
// glyph (upper case, lower case set as small capitals, space, '.').
std::vector<std::uint8_t> RenderBanner(std::string_view text, int lines, const BannerStyle& style);

// The banners as the show uses them: a line in small capitals at the top of
// the first scene, and the title across the middle of the first and last.
std::vector<std::uint8_t> BuildFirstBanner();
std::vector<std::uint8_t> BuildSecondBanner();

inline constexpr std::string_view kFirstBannerText = "A Show in Seven Scenes";
inline constexpr std::string_view kSecondBannerText = "PRISM";

}  // namespace prism::artgen
