#pragma once

// The show's piece: what each of the seven patterns plays and the order in
// which they run. The scenes follow the order positions, so the order list
// is the show's timetable: docs/music.md has the table.

#include <cstdint>
#include <vector>

#include "music/s3m_writer.h"

namespace prism::artgen {

inline constexpr int kShowChannelCount = 7;

// Channel roles, alternating left and right as the channel settings pan them.
enum ShowChannel : int {
  kLeadChannel = 0,      // left
  kBassChannel = 1,      // right
  kPadLowChannel = 2,    // left
  kPadHighChannel = 3,   // right
  kArpChannel = 4,       // left
  kDrumChannel = 5,      // right: snare and hi-hat
  kKickChannel = 6,      // left: the kick, whose level meter the first scene shows
};

enum ShowPattern : std::uint8_t {
  kIntroPattern = 0,
  kBuildPattern = 1,
  kHookPattern = 2,
  kAnswerPattern = 3,
  kBreakdownPattern = 4,
  kClimaxPattern = 5,
  kCodaPattern = 6,
};
inline constexpr int kShowPatternCount = 7;

// Order positions 0..13. The second half does not go round the hook, the
// answer and the climax three times: after the second climax the glowing
// balls drift over the breakdown, the build winds up again and the last
// climax lands with the banner.
inline constexpr std::uint8_t kShowOrders[] = {
    kIntroPattern,  kBuildPattern,     kHookPattern,   kAnswerPattern, kBreakdownPattern,
    kBreakdownPattern, kClimaxPattern, kHookPattern,   kAnswerPattern, kClimaxPattern,
    kBreakdownPattern, kBuildPattern,  kClimaxPattern, kCodaPattern,
};
inline constexpr int kShowOrderCount = static_cast<int>(sizeof(kShowOrders));

// Speeds: every pattern starts at 5 ticks a row (6.4 s a pattern at tempo
// 125); the coda slows to 64 at row 12 for the song heard on its own.
inline constexpr std::uint8_t kRowSpeed = 5;
inline constexpr std::uint8_t kCodaSpeed = 64;
inline constexpr int kCodaSlowRow = 12;
// The row at which the climax pattern hits after a short stop: the scenes
// flash white or bring in the banner as soon as the row passes 32.
inline constexpr int kAccentRow = 33;

std::vector<S3mPattern> ComposeShowPatterns();

}  // namespace prism::artgen
