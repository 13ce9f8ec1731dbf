#include "music/instruments.h"

#include <cmath>

#include "music/synth.h"

namespace prism::artgen {
namespace {

// Samples are scaled to this much of full scale: the top step is left free
// so that rounding never reaches the clamp.
constexpr double kPeakFraction = 0.98;
// The kick always plays at volume 64 (its channel's volume lights the show's
// glows), so its place in the mix is set by its recording level: the same
// 9/16 that the other instruments' volumes were lowered by. That still leaves
// some 70 steps for its peak.
constexpr double kKickPeakFraction = kPeakFraction * 9.0 / 16.0;

std::uint32_t C2SpeedForCycle(int samples_per_cycle) {
  return static_cast<std::uint32_t>(std::floor(kMiddleCHz * samples_per_cycle + 0.5));
}

double Squared(double x) { return x * x; }

// Harmonic weight of a resonant low-pass whose cutoff is given in harmonics:
// a fourth-order fall above the cutoff, with a bump of `resonance` at it.
double ResonantLowpass(int harmonic, double cutoff, double resonance) {
  double ratio = harmonic / cutoff;
  double fall = 1.0 / (1.0 + Squared(ratio * ratio));
  double distance = (harmonic - cutoff) / 1.5;
  return fall * (1.0 + resonance / (1.0 + distance * distance));
}

// A plucked, filtered saw: one cycle of 64 samples, whose brightness and level
// fall over the first 24 cycles to the steady cycle that loops. The last
// cycle of the fall already has the loop's values, so the loop joins
// without a step, and the loop holds exactly one period.
constexpr int kBassCycle = 64;
constexpr int kBassFallCycles = 24;
// 20 partials keep the wave below 22 kHz up to A-5, the arpeggio's top note.
constexpr int kBassHarmonics = 20;

// A saw with strengthened odd partials (between saw and square), with a
// brief bright onset that settles into the looped cycle; the patterns add
// vibrato on held notes.
constexpr int kLeadCycle = 32;
constexpr int kLeadFallCycles = 24;
// 15 partials stay below 16 kHz at C-6, the melody's top note.
constexpr int kLeadHarmonics = 15;

// Three saws 13.5 cents apart (127, 128 and 129 cycles in one loop of 16
// samples a cycle), softly filtered, each partial at its own fixed phase so
// the voices never line up into a loud peak. The slow beating between them
// is the chorus of a string pad, and it repeats exactly once per loop.
constexpr int kPadLoop = 2048;
constexpr int kPadCyclesPerLoop[] = {127, 128, 129};
// Seven partials fit below the loop's half rate (7 x 129 < 1024): a warm pad
// that leaves the top of the spectrum to the lead, arpeggio and hats.
constexpr int kPadHarmonics = 7;
constexpr int kPadFadeIn = 512;

constexpr int kKickRateHz = 9000;
constexpr double kKickSeconds = 0.2;
constexpr int kSnareRateHz = 15000;
constexpr double kSnareSeconds = 0.16;
constexpr int kHatRateHz = 22050;
constexpr double kHatSeconds = 0.04;

S3mSample LoopedSample(const char* name, std::vector<double> signal, int loop_begin, int samples_per_cycle,
                       std::uint8_t volume) {
  S3mSample sample;
  sample.name = name;
  sample.data = ToUnsigned8(signal, kPeakFraction);
  sample.looped = true;
  sample.loop_begin = static_cast<std::uint32_t>(loop_begin);
  sample.loop_end = static_cast<std::uint32_t>(signal.size());
  sample.volume = volume;
  sample.c2_speed = C2SpeedForCycle(samples_per_cycle);
  return sample;
}

S3mSample OneShotSample(const char* name, std::vector<double> signal, int rate_hz, std::uint8_t volume,
                        double peak_fraction = kPeakFraction) {
  S3mSample sample;
  sample.name = name;
  sample.data = ToUnsigned8(signal, peak_fraction);
  sample.volume = volume;
  sample.c2_speed = static_cast<std::uint32_t>(rate_hz);
  return sample;
}

int SampleCount(int rate_hz, double seconds) { return static_cast<int>(rate_hz * seconds); }

}  // namespace

S3mSample SynthesizePluckBass() {
  SineTable table(kBassCycle);
  int fall_length = kBassCycle * kBassFallCycles;
  std::vector<double> signal(static_cast<std::size_t>(fall_length + kBassCycle));
  for (std::size_t n = 0; n < signal.size(); ++n) {
    double t = std::fmin(1.0, static_cast<double>(n) / fall_length);
    double left = 1.0 - t;
    double cutoff = 2.5 + 12.0 * left * left * left;
    double level = 0.45 + 0.55 * left * left;
    double value = 0.0;
    for (int h = 1; h <= kBassHarmonics; ++h) {
      value += table.At(static_cast<long long>(h) * static_cast<long long>(n)) *
               ResonantLowpass(h, cutoff, 1.2) / h;
    }
    signal[n] = value * level * SmoothStep(static_cast<double>(n) / 8.0);
  }
  return LoopedSample("pluck bass", signal, fall_length, kBassCycle, SampleVolume(ShowInstrument::kPluckBass));
}

S3mSample SynthesizeLead() {
  SineTable table(kLeadCycle);
  int fall_length = kLeadCycle * kLeadFallCycles;
  std::vector<double> signal(static_cast<std::size_t>(fall_length + kLeadCycle));
  for (std::size_t n = 0; n < signal.size(); ++n) {
    double t = std::fmin(1.0, static_cast<double>(n) / fall_length);
    double left = 1.0 - t;
    double cutoff = 5.5 + 9.0 * left * left;
    double level = 0.7 + 0.3 * left * left;
    double value = 0.0;
    for (int h = 1; h <= kLeadHarmonics; ++h) {
      double odd_boost = (h % 2 == 1) ? 1.0 : 0.55;
      value += table.At(static_cast<long long>(h) * static_cast<long long>(n)) * odd_boost *
               ResonantLowpass(h, cutoff, 0.4) / h;
    }
    signal[n] = value * level * SmoothStep(static_cast<double>(n) / 8.0);
  }
  return LoopedSample("lead", signal, fall_length, kLeadCycle, SampleVolume(ShowInstrument::kLead));
}

S3mSample SynthesizePad() {
  SineTable table(kPadLoop);
  NoiseSource phases(0x5EED0003u);
  long long offsets[3][kPadHarmonics + 1] = {};
  for (auto& voice : offsets) {
    for (long long& offset : voice) offset = static_cast<long long>(phases.NextBits() % kPadLoop);
  }
  auto wave = [&](long long m) {
    double value = 0.0;
    for (int v = 0; v < 3; ++v) {
      for (int h = 1; h <= kPadHarmonics; ++h) {
        double weight = 1.0 / (h * (1.0 + Squared(h / 4.5)));
        value += weight * table.At(static_cast<long long>(h) * kPadCyclesPerLoop[v] * m + offsets[v][h]);
      }
    }
    return value;
  };
  // The fade-in plays the wave's last stretch before the loop, so the loop
  // start continues it without a seam.
  std::vector<double> signal(static_cast<std::size_t>(kPadFadeIn + kPadLoop));
  for (std::size_t i = 0; i < signal.size(); ++i) {
    long long m = static_cast<long long>(i) - kPadFadeIn;
    signal[i] = wave(m) * SmoothStep(static_cast<double>(i) / kPadFadeIn);
  }
  return LoopedSample("string pad", signal, kPadFadeIn, kPadLoop / kPadCyclesPerLoop[1], SampleVolume(ShowInstrument::kPad));
}

S3mSample SynthesizeKick() {
  int length = SampleCount(kKickRateHz, kKickSeconds);
  std::vector<double> signal(static_cast<std::size_t>(length));
  NoiseSource noise(0x5EED0004u);
  OnePoleLowpass click_filter(0.25);
  double phase = 0.0;
  for (int n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / kKickRateHz;
    double left = 1.0 - t / kKickSeconds;
    // The pitch falls from about 170 Hz to 46 Hz within some 50 ms.
    double hz = 46.0 + 124.0 / Squared(1.0 + t / 0.014);
    double body = SineTurns(phase) * left * left * (0.75 + 0.25 / (1.0 + t / 0.02));
    phase += hz / kKickRateHz;
    double click_left = std::fmax(0.0, 1.0 - t / 0.004);
    double click = click_filter.Process(noise.Next()) * 0.5 * click_left * click_left;
    signal[static_cast<std::size_t>(n)] = SoftClip(1.8 * (body + click)) * SmoothStep(n / 6.0);
  }
  return OneShotSample("kick", signal, kKickRateHz, SampleVolume(ShowInstrument::kKick), kKickPeakFraction);
}

S3mSample SynthesizeSnare() {
  int length = SampleCount(kSnareRateHz, kSnareSeconds);
  std::vector<double> signal(static_cast<std::size_t>(length));
  NoiseSource noise(0x5EED0005u);
  OnePoleHighpass low_cut(0.06);
  OnePoleLowpass high_cut(0.35);
  double phase_low = 0.0;
  double phase_high = 0.0;
  for (int n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / kSnareRateHz;
    double hz = 180.0 + 40.0 / (1.0 + t / 0.01);
    double tone_left = std::fmax(0.0, 1.0 - t / 0.07);
    double tone = (0.55 * SineTurns(phase_low) + 0.25 * SineTurns(phase_high)) * tone_left * tone_left;
    phase_low += hz / kSnareRateHz;
    phase_high += 1.7 * hz / kSnareRateHz;
    double left = 1.0 - t / kSnareSeconds;
    double rattle = high_cut.Process(low_cut.Process(noise.Next()));
    double rattle_level = left * left * (0.5 + 0.5 / (1.0 + t / 0.015));
    signal[static_cast<std::size_t>(n)] = SoftClip(2.2 * (tone + 0.9 * rattle * rattle_level)) * SmoothStep(n / 4.0);
  }
  return OneShotSample("snare", signal, kSnareRateHz, SampleVolume(ShowInstrument::kSnare));
}

S3mSample SynthesizeHat() {
  int length = SampleCount(kHatRateHz, kHatSeconds);
  std::vector<double> signal(static_cast<std::size_t>(length));
  NoiseSource noise(0x5EED0006u);
  OnePoleHighpass first(0.25);
  OnePoleHighpass second(0.25);
  // Inharmonic partials give the metallic ring of a closed hat.
  constexpr double kRingHz[] = {3870.0, 5210.0, 6640.0, 8120.0, 9530.0};
  for (int n = 0; n < length; ++n) {
    double t = static_cast<double>(n) / kHatRateHz;
    double ring = 0.0;
    for (double hz : kRingHz) ring += 0.12 * SineTurns(hz * t);
    double left = 1.0 - t / kHatSeconds;
    double level = left * left * left * (0.6 + 0.4 / (1.0 + t / 0.004));
    double hiss = second.Process(first.Process(noise.Next()));
    signal[static_cast<std::size_t>(n)] = (hiss + ring) * level * SmoothStep(n / 3.0);
  }
  return OneShotSample("hihat", signal, kHatRateHz, SampleVolume(ShowInstrument::kHat));
}

std::vector<S3mSample> SynthesizeShowInstruments() {
  return {SynthesizePluckBass(), SynthesizeLead(), SynthesizePad(),
          SynthesizeKick(),      SynthesizeSnare(), SynthesizeHat()};
}

}  // namespace prism::artgen
