/*
 * Turns a level in dB into the card's master gain and later reports the peak reached; on a machine
 * without a card both functions do nothing.
 */
#include "apps/prismplay/output_level.h"

#include <cmath>

#include "platform/gf1.h"
#include "platform/machine.h"

namespace prism::prismplay {

void SetUpOutputLevel(std::optional<double> gain_db) {
  platform::Gf1* card = platform::TheMachine().Card();
  if (card == nullptr) return;
  const double db = gain_db.value_or(kDefaultGainDb);
  // Amplitude takes 20 dB per factor of ten: -10 dB gives 10^-0.5, about 0.316.
  card->SetMasterGain(static_cast<float>(std::pow(10.0, db / 20.0)));
  card->OutputStage().SetLimiter(true);
}

void PrintOutputPeak(std::FILE* out) {
  platform::Gf1* card = platform::TheMachine().Card();
  if (card == nullptr) return;
  const platform::Gf1OutputStage& stage = card->OutputStage();
  // A peak of 16,384 is half of full scale and prints as -6.0; silence has no logarithm, so it
  // prints as -200.0.
  const double peak_db = stage.peak() > 0 ? 20 * std::log10(stage.peak() / 32'768.0) : -200.0;
  const platform::PeakLimiter& limiter = stage.peak_limiter();
  if (limiter.limited_frames() == 0) {
    std::fprintf(out, "prismplay: peak %.1f dBFS\n", peak_db);
  } else {
    std::fprintf(out, "prismplay: peak %+.1f dBFS before the limiter, which turned %llu frames down by up to %.1f dB\n",
                 peak_db, static_cast<unsigned long long>(limiter.limited_frames()),
                 -20 * std::log10(limiter.lowest_gain()));
  }
}

}  // namespace prism::prismplay
