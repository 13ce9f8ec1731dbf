#pragma once

// The show's six instruments, synthesized from scratch: a plucked bass (also
// played high as the arpeggio), a lead, a string pad, kick, snare and hi-hat.
// Every melodic sample is tuned so that note C-4 sounds as middle C.

#include <cstdint>
#include <vector>

#include "music/s3m_writer.h"

namespace prism::artgen {

// 1-based instrument numbers as the patterns use them.
enum class ShowInstrument : std::uint8_t {
  kPluckBass = 1,
  kLead = 2,
  kPad = 3,
  kKick = 4,
  kSnare = 5,
  kHat = 6,
};
inline constexpr int kShowInstrumentCount = 6;

constexpr std::uint8_t InstrumentNumber(ShowInstrument instrument) {
  return static_cast<std::uint8_t>(instrument);
}

// The volume each sample plays at when a note names none. The card sums the
// seven channels with no headroom and clips once, so the volumes here and in
// the patterns are set for the whole mix to peak below full scale. The kick
// is the exception: the show's glows read its channel's volume, so it plays
// at 64 and is recorded softer instead (SynthesizeKick).
constexpr std::uint8_t SampleVolume(ShowInstrument instrument) {
  switch (instrument) {
    case ShowInstrument::kPluckBass: return 25;
    case ShowInstrument::kLead: return 20;
    case ShowInstrument::kPad: return 18;
    case ShowInstrument::kKick: return 64;
    case ShowInstrument::kSnare: return 34;
    case ShowInstrument::kHat: return 20;
  }
  return 64;
}

// Middle C in hertz; the melodic samples hold whole cycles of it.
inline constexpr double kMiddleCHz = 261.6255653005986;

S3mSample SynthesizePluckBass();
S3mSample SynthesizeLead();
S3mSample SynthesizePad();
S3mSample SynthesizeKick();
S3mSample SynthesizeSnare();
S3mSample SynthesizeHat();

// All six in instrument-number order.
std::vector<S3mSample> SynthesizeShowInstruments();

}  // namespace prism::artgen
