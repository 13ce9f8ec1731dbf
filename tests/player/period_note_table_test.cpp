// The MOD period-to-note table: the examples by hand, the ranges between
// reference periods, and the whole table against a separate search.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "player/packed_row.h"
#include "player/period_note_table.h"

namespace prism::player {
namespace {

TEST(PeriodNoteTable, ReferencePeriodsAndHalvings) {
  struct Case {
    std::uint16_t period;
    std::uint8_t note;
  };
  const Case cases[] = {
      {856, 0x30}, {428, 0x40}, {214, 0x50}, {113, 0x5B}, {57, 0x6B}, {40, 0x70}, {1, 0x70},
      {0, kNoNote},
      // Halved once or more: one octave down each time.
      {1712, 0x20}, {3424, 0x10}, {907, 0x2B}, {6848, 0x00}, {4095, 0x09},
  };
  for (const Case& c : cases) EXPECT_EQ(ModPeriodToNote(c.period), c.note) << c.period;
}

TEST(PeriodNoteTable, EachNoteCoversThePeriodsUpToTheNextReference) {
  struct Range {
    std::uint16_t first;
    std::uint16_t last;
    std::uint8_t note;
  };
  const Range ranges[] = {
      {856, 906, 0x30}, {808, 855, 0x31}, {428, 452, 0x40}, {113, 119, 0x5B}, {56, 59, 0x6B}, {0, 55, 0x70},
  };
  for (const Range& r : ranges) {
    for (std::uint16_t p = r.first; p <= r.last; ++p) EXPECT_EQ(PeriodNoteTable[p], r.note) << p;
  }
}

TEST(PeriodNoteTable, WholeTableMatchesADescendingSearch) {
  // The 48 reference periods from the largest down, with their notes.
  const std::array<std::uint16_t, 48> periods = {
      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360,
      339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143,
      135, 127, 120, 113, 107, 101, 95,  90,  85,  80,  75,  71,  67,  63,  60,  56,
  };
  for (std::uint16_t p = 0; p < kPeriodNoteEntries; ++p) {
    std::uint8_t expected = 0x70;
    for (std::size_t i = 0; i < periods.size(); ++i) {
      if (periods[i] <= p) {
        expected = static_cast<std::uint8_t>(((3 + i / 12) << 4) | (i % 12));
        break;
      }
    }
    ASSERT_EQ(PeriodNoteTable[p], expected) << p;
  }
}

}  // namespace
}  // namespace prism::player
