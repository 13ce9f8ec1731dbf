#pragma once
// The show's one video mode, 320 x 400 in 256 colours with the four planes
// addressed separately, and the two pages in it.

#include <cstdint>

namespace prism::display {

inline constexpr std::uint16_t kPage0Segment = 0xA000;  // video lines 0 to 399
inline constexpr std::uint16_t kPage1Segment = 0xA7D0;  // video lines 400 to 799
inline constexpr std::uint16_t kBytesPerLine = 80;      // per plane
inline constexpr std::uint16_t kPageLines = 400;

// Segment of the page that drawing and presentation go to, and the first
// video line of the page on show. Only the foreground writes them.
extern std::uint16_t DrawPageSegment;
extern std::uint16_t ShownPageLine;

// The page variables as start-up sets them: the first flip shows page 0.
void InitDisplayPages();
// BIOS mode 13h, then unchained 400-line addressing, then all of video
// memory cleared.
void SetDisplayMode();
void ClearVideoMemory();
// Start of the display at pixel x of video line `line`; the sub-byte pan
// x mod 4 is not programmed (every caller passes 0).
void SetDisplayStart(std::uint16_t x, std::uint16_t line);
// Shows the page drawn last and hands the other one over for drawing.
void FlipPages();

// The other page's values, for tests and for code that needs both.
std::uint16_t OtherPageSegment();
std::uint16_t OtherPageLine();

}  // namespace prism::display
