#pragma once
// prismplay's output level. The card sums its voices at unity gain and has
// no headroom; the show's music is levelled for that, but most modules were
// levelled for players that leave room, and clip on it. prismplay turns the
// card's master gain down by a default that leaves every module of the
// comparison corpus unclipped, and above full scale puts the card's peak
// limiter in place of the clip. --gain changes the level.

#include <cstdio>
#include <optional>

namespace prism::prismplay {

// The default gain in dB, measured over the corpus (docs/faithfulness.md).
inline constexpr double kDefaultGainDb = -10.0;

// Sets the booted machine's card: master gain and limiter.
void SetUpOutputLevel(std::optional<double> gain_db);
// The peak the card's output reached before the limiter, and how much the
// limiter had to do, as one line.
void PrintOutputPeak(std::FILE* out);

}  // namespace prism::prismplay
