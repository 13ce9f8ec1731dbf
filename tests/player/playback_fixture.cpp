/*
 * Builds small songs, plays them on the simulated machine and records each row as it starts. A
 * test loads a song, may then replace its patterns with internal cells, starts playback and
 * advances the machine by interrupts, periods or ticks. Interrupt and tick stepping rely on the
 * player's own counters, so they need playback to be running. Started rows reach the test through
 * a hook that is installed in SetUp and removed in TearDown.
 */
#include "playback_fixture.h"

#include "platform/machine.h"
#include "player/row_start.h"
#include "player/song_header.h"
#include "player/song_memory.h"

namespace prism::player::testing {

namespace {

// The PC timer divisor the player programs: one interrupt per 1,193 clocks.
constexpr platform::Ticks kPlayerPeriod = 1'193;

// Kept at file level because the hook is a plain function with no fixture object to write to. It
// outlives a test, so SetUp has to clear it.
std::vector<StartedRow> started_rows;

void RecordRow(const RowStartEvent& event) {
  started_rows.push_back({Player.InterruptCount, event.order, event.row, event.delay_repeat});
}

}  // namespace

void PlaybackTest::SetUp() {
  PlayerTest::SetUp();
  started_rows.clear();
  SetRowStartObserver(&RecordRow);
  SetPanningEffects(1);
  SetSpeedZeroStops(1);
}

void PlaybackTest::TearDown() {
  // Playback stops before the hook is removed and before the base class frees the module and takes
  // down the machine.
  StopPlayback();
  SetRowStartObserver(nullptr);
  PlayerTest::TearDown();
}

S3mFile PlaybackTest::MakeSong(const std::vector<std::vector<std::vector<S3mEntry>>>& patterns, int channels) {
  S3mFile s3m;
  for (int c = 0; c < channels; ++c) {
    // Left, right, right, left, as a MOD would sit.
    const bool right = (c % 4 == 1) || (c % 4 == 2);
    // S3M settings 0 to 7 are left channels and 8 to 15 right ones: channel 1 gets 9 and channel 3
    // gets 3.
    s3m.channel_settings[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(right ? 8 + c % 8 : c % 8);
  }
  S3mInstrument sample;
  sample.name = "saw";
  for (int i = 0; i < 1000; ++i) sample.data.push_back(static_cast<std::uint8_t>((i * 7) & 0xFF));
  sample.loop = true;
  sample.loop_begin = 0;
  sample.loop_end = 1000;
  sample.volume = 64;
  sample.c2_speed = 8363;
  s3m.instruments.push_back(sample);
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    s3m.patterns.push_back(PackS3mPattern(patterns[p]));
    s3m.orders.push_back(static_cast<std::uint8_t>(p));
  }
  // In an S3M order list 0xFF marks the end of the song.
  s3m.orders.push_back(0xFF);
  return s3m;
}

void PlaybackTest::Load(const S3mFile& s3m) {
  WriteFile("t.s3m", s3m.Build());
  // A failed assertion only leaves this function, so a caller that goes on to use the song must
  // check for a fatal failure, as LoadCells does.
  ASSERT_EQ(LoadModule("t.s3m", 0, 0), 0);
}

void PlaybackTest::ReplacePatterns(const std::vector<std::vector<Cells>>& patterns) {
  // PackRow changes the played channel count to suit the cells it packs, so the loaded song's
  // count is saved here and put back at the end.
  const std::uint16_t channels = Song.PlayedChannelCount;
  PatternBlock.Take();
  Song.PatternBytes = 0;
  PatternTable.fill(kNoPatternData);
  PatternLastRow.fill(63);
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    // The pattern's offset is the block's size before its first row is packed.
    PatternTable[p] = PatternBlock.size();
    for (std::size_t r = 0; r < 64; ++r) {
      if (r < patterns[p].size()) {
        for (const auto& [channel, cell] : patterns[p][r]) RowBuffer[channel] = cell;
      }
      ASSERT_TRUE(PackRow());
    }
    Song.OrderList[p] = static_cast<std::uint8_t>(p);
  }
  Song.SongLength = static_cast<std::uint16_t>(patterns.size());
  Song.PatternCount = static_cast<std::uint16_t>(patterns.size());
  Song.PlayedChannelCount = channels;
}

void PlaybackTest::LoadCells(const std::vector<std::vector<Cells>>& patterns) {
  // The single entry sits on channel 3, the last of four, so that the load counts all four
  // channels as played.
  Load(MakeSong({{{S3mEntry{3, kNote40, 1}}}}));
  if (::testing::Test::HasFatalFailure()) return;
  ReplacePatterns(patterns);
}

RowCell Cell(std::uint8_t note, std::uint8_t command, std::uint8_t parameter, std::uint8_t volume,
             std::uint8_t instrument) {
  // Without a note the instrument argument is dropped.
  return RowCell{note, note == kNoNote ? kNoInstrument : instrument, command, parameter, volume};
}

RowCell Command(std::uint8_t command, std::uint8_t parameter, std::uint8_t volume) {
  return RowCell{kNoNote, kNoInstrument, command, parameter, volume};
}

void PlaybackTest::Start(std::uint8_t amplification, std::int8_t spread, std::uint8_t card_timer) {
  StartPlayback(amplification, spread, card_timer);
}

void PlaybackTest::RunInterrupts(std::uint32_t n) {
  const std::uint32_t target = Player.InterruptCount + n;
  platform::Machine& machine = platform::TheMachine();
  // Half a PC-timer period holds at most one interrupt of either timer, so
  // the count never passes the target.
  for (std::uint64_t steps = 0; Player.InterruptCount < target; ++steps) {
    // Two steps cover one period, so about 2n are expected. The bound is twice that plus 16, and
    // turns a stalled player into a failure rather than an endless loop.
    ASSERT_LT(steps, 4ull * n + 16) << "the player's interrupt stopped coming";
    machine.AdvanceTo(machine.Now() + kPlayerPeriod / 2);
  }
}

void PlaybackTest::RunPeriods(std::uint32_t n) {
  platform::Machine& machine = platform::TheMachine();
  machine.AdvanceTo(machine.Now() + kPlayerPeriod * n);
}

void PlaybackTest::RunTicks(std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    // The loop runs at least one interrupt, because SinceTick is still 0 when the previous call
    // ended on a tick.
    do {
      RunInterrupts(1);
      if (::testing::Test::HasFatalFailure()) return;
    } while (Player.SinceTick != 0);
  }
}

void PlaybackTest::EachTick(std::uint32_t n, const std::function<void()>& probe) {
  for (std::uint32_t i = 0; i < n; ++i) {
    RunTicks(1);
    probe();
  }
}

const std::vector<StartedRow>& PlaybackTest::rows() const { return started_rows; }

}  // namespace prism::player::testing
