#pragma once
// The fourth scene: a plasma-lined tunnel fades in, turning and swaying; a
// white flash at row 33 swaps in a shallower tunnel lined with the wave
// pattern, whose shearing rows twist it; after order 6 it fades to black.

#include <cstdint>

#include "platform/segment.h"

namespace prism::scenes {

// The scene's heap blocks: rows 25 to 174 of the angle table and of a depth
// table (48,000 bytes used of each), the 256 x 256 texture and the frame,
// of which the first 150 rows are drawn.
struct TunnelBuffers {
  platform::Segment angle;
  platform::Segment depth;
  platform::Segment texture;
  platform::ChunkyBuffer frame;
};

void TunnelScene();

// One frame of each phase as the scene's loops draw, present and flip it,
// palette steps included; the Escape checks belong to the loops. For
// benchmarks and tests.
// Phase 1: WorkPalette one step toward SecondPalette, then the plasma
// tunnel swayed by Round(115 x sin SceneClock) and turned by the advanced
// SceneClock (+5), through stride 257.
void FadeInTunnelFrame(TunnelBuffers& buffers);
// Phase 2: stride 255 + Round(10 x sin(2 x SceneClock)), SceneClock += 3,
// angle offset WaveTunnelAngleOffset(SceneClock).
void WaveTunnelFrame(TunnelBuffers& buffers);
// Phase 3: the wave tunnel's texture step, then WorkPalette down by 2.
void FadeOutTunnelFrame(TunnelBuffers& buffers);

// The second phase's angle offset for a SceneClock value:
// ((-SceneClock) div 2) mod 256, the division truncating toward zero and a
// negative value taken as its low byte (3 gives 255, 9 gives 252).
std::uint8_t WaveTunnelAngleOffset(std::int16_t scene_clock);

}  // namespace prism::scenes
