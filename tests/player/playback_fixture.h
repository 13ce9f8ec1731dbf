#pragma once
// Playback of tiny modules built in code: load one, start it, and run the
// machine interrupt by interrupt or tick by tick while watching the channel
// state and the card's port writes.

#include <cstdint>
#include <functional>
#include <vector>

#include "player/packed_row.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player_fixture.h"
#include "s3m_builder.h"

namespace prism::player::testing {

// One played row as the row-start hook reported it, with the interrupt on
// which it started.
struct StartedRow {
  std::uint32_t interrupt;
  std::uint16_t order;
  std::uint16_t row;
  bool delay_repeat;
  friend bool operator==(const StartedRow&, const StartedRow&) = default;
};

class PlaybackTest : public PlayerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An S3M with `channels` left/right channels, one looped 8-bit sample
  // instrument (1,000 points, volume 64, 8,363 Hz) and the given patterns;
  // orders 0, 1, ... one per pattern unless given.
  static S3mFile MakeSong(const std::vector<std::vector<std::vector<S3mEntry>>>& patterns, int channels = 4);
  // Loads it as "t.s3m"; fails the test when the load does.
  void Load(const S3mFile& s3m);
  // Replaces the loaded song's patterns with rows of internal cells (any
  // command code, as a loader would have written them); one order per
  // pattern. Rows not given are empty; every pattern has 64 rows.
  using Cells = std::vector<std::pair<std::uint8_t, RowCell>>;
  void ReplacePatterns(const std::vector<std::vector<Cells>>& patterns);
  // Loads MakeSong({}) with four channels and replaces its patterns.
  void LoadCells(const std::vector<std::vector<Cells>>& patterns);
  void Start(std::uint8_t amplification = 64 - 16, std::int8_t spread = 36, std::uint8_t card_timer = 0);

  // Runs until the player has counted n more interrupts.
  void RunInterrupts(std::uint32_t n);
  // Runs the machine for whole PC-timer interrupt periods, counted or not.
  void RunPeriods(std::uint32_t n);
  // Runs until n more ticks have been processed (the tick interrupt itself).
  void RunTicks(std::uint32_t n);
  // Runs tick by tick and calls probe after each.
  void EachTick(std::uint32_t n, const std::function<void()>& probe);

  const std::vector<StartedRow>& rows() const;
};

inline constexpr std::uint8_t kNote40 = 0x40;  // octave 4, C: the C2 speed

// A cell with a note of instrument 0 (or none), a command and a volume byte.
RowCell Cell(std::uint8_t note, std::uint8_t command = 0x7F, std::uint8_t parameter = 0,
             std::uint8_t volume = kNoVolume, std::uint8_t instrument = 0);
RowCell Command(std::uint8_t command, std::uint8_t parameter, std::uint8_t volume = kNoVolume);

}  // namespace prism::player::testing
