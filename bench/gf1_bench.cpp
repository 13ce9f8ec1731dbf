// A fully loaded card: 32 voices playing looped 8-bit and 16-bit samples with
// looping volume ramps, rendering 10 seconds of output per iteration.
//   x_real_time: seconds of sound made per second of run time.
//   voice_sample: run time per voice-sample (one voice, one frame).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "platform/gf1.h"
#include "platform/gf1_ports.h"
#include "platform/gf1_voice.h"
#include "platform/machine.h"
#include "platform/port_bus.h"

namespace prism::platform {
namespace {

// Boots a machine with its card, loads two samples and programs 32 looping voices once, through
// the card's ports, then times how long virtual time takes to advance by ten seconds. The driver
// only issues port writes, and voice registers apply to the voice last selected. Voices and ramps
// loop, so every iteration carries on from the state the previous one left.
constexpr int kVoices = 32;
constexpr double kSecondsPerIteration = 10.0;

class CardDriver {
 public:
  explicit CardDriver(std::uint16_t base) : base_(base) {}
  void Select(int voice) { Out8(Port(kGf1VoiceSelect), static_cast<std::uint8_t>(voice)); }
  // The register number must go out first, since the data ports act on the register last selected.
  // Byte values use the high data port, 16-bit ones a word write at the low port.
  void Write8(std::uint8_t reg, std::uint8_t value) {
    Out8(Port(kGf1RegisterSelect), reg);
    Out8(Port(kGf1DataHigh), value);
  }
  void Write16(std::uint8_t reg, std::uint16_t value) {
    Out8(Port(kGf1RegisterSelect), reg);
    Out16(Port(kGf1DataLow), value);
  }
  // Sends the full address for every byte, so pokes may come in any order: 0x40000 goes out as low
  // word 0 and high byte 4.
  void Poke(std::uint32_t address, std::uint8_t value) {
    Write16(kGf1DramAddressLow, static_cast<std::uint16_t>(address & 0xFFFF));
    Write8(kGf1DramAddressHigh, static_cast<std::uint8_t>(address >> 16));
    Out8(Port(kGf1DramData), value);
  }
  // Splits an address over two consecutive registers: bits 7 and up in the first, the low seven
  // bits at the top of the second. For 4000 that is 31 and 32 << 9 = 0x4000, as 31 * 128 + 32 =
  // 4000.
  void Address(std::uint8_t high_reg, std::uint32_t address) {
    Write16(high_reg, static_cast<std::uint16_t>((address >> 7) & 0x1FFF));
    Write16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((address & 0x7F) << 9));
  }

 private:
  std::uint16_t Port(std::uint16_t offset) const { return static_cast<std::uint16_t>(base_ + offset); }
  std::uint16_t base_;
};

void LoadCard(CardDriver& card) {
  card.Write8(kGf1Reset, 0x00);
  card.Write8(kGf1Reset, 0x01);
  // The count is written less one: 0xC0 | 31 = 0xDF.
  card.Write8(kGf1ActiveVoices, static_cast<std::uint8_t>(0xC0 | (kVoices - 1)));
  card.Write8(kGf1Reset, 0x07);
  Out8(static_cast<std::uint16_t>(TheMachine().Card()->config().base_port + kGf1MixControl), 0x09);

  // An 8-bit sample of 4,000 bytes in bank 0 and a 16-bit one of 4,000 words
  // in bank 1, both a sum of two sines.
  constexpr std::uint32_t kLength = 4000;
  constexpr std::uint32_t kWideBase = 0x40000;
  // Runs to kLength inclusive, so the loop end at start + 4000 also holds sample data.
  for (std::uint32_t i = 0; i <= kLength; ++i) {
    // The amplitudes add up to 0.9 at most, so both scaled values fit their signed types.
    const double x = std::sin(i * 0.0314) * 0.6 + std::sin(i * 0.1) * 0.3;
    card.Poke(i, static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(x * 127))));
    const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(x * 32767)));
    card.Poke(kWideBase + 2 * i, static_cast<std::uint8_t>(word & 0xFF));
    card.Poke(kWideBase + 2 * i + 1, static_cast<std::uint8_t>(word >> 8));
  }
  const std::uint32_t wide_start = TranslateForWideSamples(kWideBase);
  for (int voice = 0; voice < kVoices; ++voice) {
    const bool wide = (voice & 1) != 0;
    const std::uint32_t start = wide ? wide_start : 0;
    card.Select(voice);
    card.Write8(kGf1VoiceControl, 0x03);
    card.Address(kGf1LoopStartHigh, start + 100);
    card.Address(kGf1LoopEndHigh, start + kLength);
    // Staggers the starts by 37 samples; the last voice begins at 1147, still inside the loop.
    card.Address(kGf1PositionHigh, start + static_cast<std::uint32_t>(voice) * 37);
    // Steps from about 0.4 to 2.3 samples a frame.
    card.Write16(kGf1FrequencyControl, static_cast<std::uint16_t>(0x1A0 + voice * 0x3C));
    card.Write8(kGf1PanPosition, static_cast<std::uint8_t>(voice & 15));
    // Ramps that never end: up and down between 80h and F0h at rate 0.
    card.Write16(kGf1CurrentVolume, 0xA000);
    card.Write8(kGf1RampRate, static_cast<std::uint8_t>(1 + voice % 8));
    card.Write8(kGf1RampStart, 0x80);
    card.Write8(kGf1RampEnd, 0xF0);
    card.Write8(kGf1RampControl, kRampLoop | kRampBidirectional);
    // Written last, once addresses, step and ramp are set. Odd voices are 16-bit and every third
    // is bidirectional, so voice 3 is both.
    card.Write8(kGf1VoiceControl, static_cast<std::uint8_t>(kVoiceLoop | (voice % 3 == 0 ? kVoiceBidirectional : 0) |
                                                            (wide ? kVoice16Bit : 0)));
  }
}

void BM_Gf1FullLoad(benchmark::State& state) {
  MachineSettings settings;
  settings.console = [](std::string_view) {};
  Machine& machine = BootMachine(settings);
  Gf1& gf1 = *machine.Card();
  CardDriver card(gf1.config().base_port);
  LoadCard(card);
  // Drops the sound gathered during loading.
  machine.Audio().Take();

  std::uint64_t frames = 0;
  for (auto _ : state) {
    // The frame counter runs on between iterations, so only the difference is added.
    const std::uint64_t before = gf1.frame_count();
    machine.AdvanceTo(machine.Now() + static_cast<Ticks>(kSecondsPerIteration * kPitInputHz));
    benchmark::DoNotOptimize(machine.TakeAudio());
    frames += gf1.frame_count() - before;
  }
  state.counters["x_real_time"] =
      benchmark::Counter(kSecondsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Inverting the rate gives seconds per voice-sample.
  state.counters["voice_sample"] = benchmark::Counter(static_cast<double>(frames) * kVoices,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ShutDownMachine();
}

BENCHMARK(BM_Gf1FullLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace prism::platform
