#pragma once
// The wave pattern that lines the second tunnel and the spinning disc.

#include <cstdint>

#include "platform/segment.h"

namespace prism::scenes {

// Fills a 256 x 256 texture, mirrored four ways, from the WaveTables (which
// the caller has computed): for y from 0 to 127 and, inside, x from 0 to 127,
//   w := (s[x + y] + s[c] + k[y] + s[x] + k[y + c] + s[c + x]) mod 256
// with s the sine and k the cosine table, stored at y x 255 + x,
// y x 255 + 255 - x, (255 - y) x 255 + x and (255 - y) x 255 + 255 - x in that
// order. The rows are 255 apart, not 256: where the last texel of one row
// meets the first of the next, the later write stays. Positions 0 to 65,280
// are written; the 255 bytes behind them keep what the texture held.
// c is at most 127, which keeps every index within the tables.
void BuildWaveTexture(platform::Segment& texture, std::uint8_t c);

}  // namespace prism::scenes
