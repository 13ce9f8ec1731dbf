// The player's tick work on a busy song: 32 channels, a note on every
// channel every row with vibrato, volume slides and arpeggios, speed 3.
//   player_interrupts: the tick interrupt alone on a machine without a card
//     (no port writes reach a device), per interrupt.
//   player_on_the_timer: the player as the PC timer's interrupt in virtual
//     time on a machine without a card: the timer, the interrupt
//     controllers' acknowledge and end of interrupt, the ticks (a song's
//     measuring pass), 10 seconds of music per iteration.
//   player_and_card: the whole path in virtual time, player and emulated
//     card, 10 seconds of music per iteration; x_real_time is seconds of
//     music per second of run time.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "player/card_settings.h"
#include "player/command_code.h"
#include "player/instrument_records.h"
#include "player/packed_row.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player/tick_interrupt.h"

namespace prism::player {
namespace {

constexpr std::uint8_t kChannels = 32;

// The song model written directly: one sample instrument and one busy
// pattern, the way a loader would leave them (no card upload needed for
// the player's own work).
void BuildBusySong() {
  ResetPatternModel();
  ResetInstrumentTable();
  PatternBlock.Take();
  InstrumentBlock.Take();
  Song = SongHeader{};
  Song.ModuleType = kS3mModule;
  Song.InstrumentCount = 1;
  Song.InitialSpeed = 3;
  Song.InitialTempo = 150;

  std::array<std::uint8_t, kInstrumentRecordBytes + kSampleRecordBytes> record{};
  record[instrument_field::kSampleCount] = 1;
  SampleRecordRef sample(std::span<std::uint8_t, kSampleRecordBytes>(record.data() + kInstrumentRecordBytes,
                                                                       kSampleRecordBytes));
  sample.SetCardAddress(0);
  sample.SetLength(4000);
  sample.SetPlayEnd(4000);
  sample.SetLoopKind(kForwardLoop);
  sample.SetDefaultVolume(48);
  sample.SetC2Speed(8363);
  sample.SetDefaultPan(128);
  InstrumentTable[0] = 0;
  (void)InstrumentBlock.Append(record);

  PatternTable[0] = 0;
  constexpr std::array<std::uint8_t, 4> kCommands = {kVibrato, kVolumeSlide, kArpeggio, kPortamentoUp};
  for (int row = 0; row < 64; ++row) {
    for (std::uint8_t c = 0; c < kChannels; ++c) {
      RowCell& cell = RowBuffer[c];
      cell.note = static_cast<std::uint8_t>(0x30 + ((row + c) % 12) + 0x10 * ((row / 12) % 3));
      cell.instrument = 0;
      cell.command = kCommands[(row + c) % kCommands.size()];
      cell.parameter = 0x37;
    }
    (void)PackRow();
  }
  Song.SongLength = 1;
  Song.OrderList[0] = 0;
  Song.PatternCount = 1;
}

void BM_PlayerInterrupts(benchmark::State& state) {
  platform::MachineSettings settings;
  settings.ultrasnd = "000,0,0,0,0";  // no card: the player's work alone
  settings.console = [](std::string_view) {};
  platform::BootMachine(settings);
  SetCardPort(0);
  BuildBusySong();
  StartPlayback(255, 36, 0);
  for (auto _ : state) {
    platform::InterruptsOff guard;
    TickInterrupt();
  }
  state.SetItemsProcessed(state.iterations());
  StopPlayback();
  platform::ShutDownMachine();
}
BENCHMARK(BM_PlayerInterrupts);

void BM_PlayerOnTheTimer(benchmark::State& state) {
  platform::MachineSettings settings;
  settings.ultrasnd = "000,0,0,0,0";
  settings.console = [](std::string_view) {};
  platform::Machine& machine = platform::BootMachine(settings);
  SetCardPort(0);
  BuildBusySong();
  StartPlayback(255, 36, 0);
  constexpr double kSeconds = 10.0;
  for (auto _ : state) {
    machine.AdvanceTo(machine.Now() + static_cast<platform::Ticks>(kSeconds * platform::kPitInputHz));
  }
  state.counters["x_real_time"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  StopPlayback();
  platform::ShutDownMachine();
}
BENCHMARK(BM_PlayerOnTheTimer)->Unit(benchmark::kMillisecond);

void BM_PlayerAndCard(benchmark::State& state) {
  platform::MachineSettings settings;
  settings.console = [](std::string_view) {};
  platform::Machine& machine = platform::BootMachine(settings);
  SetCardPort(0x220);
  BuildBusySong();
  StartPlayback(255, 36, 0);
  constexpr double kSeconds = 10.0;
  for (auto _ : state) {
    machine.AdvanceTo(machine.Now() + static_cast<platform::Ticks>(kSeconds * platform::kPitInputHz));
    platform::MachineLock lock(machine);
    benchmark::DoNotOptimize(machine.TakeAudio());
  }
  state.counters["x_real_time"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  StopPlayback();
  platform::ShutDownMachine();
}
BENCHMARK(BM_PlayerAndCard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace prism::player
