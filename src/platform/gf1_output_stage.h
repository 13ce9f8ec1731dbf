#pragma once
// The board between the GF1's voice sum and the line output: the coupling
// capacitors, which pass no DC, the one master gain, and the conversion to
// 16-bit samples, by a single hard clip as the card's DAC does or, when a
// program asks for it, through the peak limiter.

#include <cstdint>

#include "platform/gf1_mixer.h"
#include "platform/peak_limiter.h"

namespace prism::platform {

// The corner of the coupling high-pass. A voice that stops at the end of a
// one-shot sample keeps sounding its last sample at its volume, a DC level
// that the board's capacitors block: first order, so the step that a
// restart makes decays with a time constant of 1 / (2 pi x 5 Hz) = 32 ms,
// and the lowest notes (41 Hz) lose 0.06 dB.
inline constexpr double kCouplingCornerHz = 5.0;

// The voices' two sums apart, each frame of which still has the outputs of
// the held voices to take, in their order, after the moving voices'.
struct VoiceSums {
  const float* left;
  const float* right;
  const HeldOutput* held = nullptr;
  std::uint32_t held_count = 0;
};

class Gf1OutputStage {
 public:
  // The frame rate the next frames come at: 617,400 / N, unrounded.
  void SetFrameRate(double rate_hz);
  void SetMasterGain(float gain) { master_gain_ = gain; }
  float master_gain() const { return master_gain_; }
  // On: samples above full scale go through the peak limiter (which delays
  // the output by its look-ahead) instead of being clipped.
  void SetLimiter(bool on) { limiter_on_ = on; }
  bool limiter() const { return limiter_on_; }
  // Off only for tests of the GF1's own samples.
  void SetCoupling(bool on) { coupling_on_ = on; }
  const PeakLimiter& peak_limiter() const { return limiter_; }
  // The largest magnitude after the master gain, before the limiter or the
  // clip, since creation: above 32,767 the clip or the limiter acted.
  float peak() const { return peak_; }

  // mix: frames interleaved left/right sums in 16-bit units; out the samples
  // for the line output, silent when it is switched off (the capacitors
  // still follow the DAC).
  void Process(const float* mix, std::int16_t* out, std::uint32_t frames, bool line_out);
  // The same from the voices' sums as they are: the held voices' additions
  // and the interleaving then run beside the coupling filter, whose chain
  // of operations from frame to frame leaves the processor's other units
  // idle, instead of in passes of their own. The same samples.
  void Process(const VoiceSums& sums, std::int16_t* out, std::uint32_t frames, bool line_out);

 private:
  template <typename Frames>
  void ProcessFrom(const Frames& source, std::int16_t* out, std::uint32_t frames, bool line_out);
  // Coupling and master gain for count frames of the source from first into
  // frames, keeping the peak.
  template <typename Frames>
  void CoupleAndGain(const Frames& source, std::uint32_t first, float* frames, std::uint32_t count);
  // The same for an idle limiter's block, with its delay: staging holds the
  // limiter's waiting frames and then gets the block's frames after them; out
  // the clip of the first count frames of staging. Gives the largest
  // magnitude of the block's frames (a NaN left out).
  template <typename Frames>
  float CoupleGainAndClipDelayed(const Frames& source, std::uint32_t first, float* staging, std::int16_t* out,
                                 std::uint32_t count);

  double rate_hz_ = 0;
  // y[n] = a (y[n - 1] + x[n] - x[n - 1]), a = 1 / (1 + 2 pi fc / rate).
  double pole_ = 1.0;
  double last_in_[2] = {0, 0};
  double last_out_[2] = {0, 0};
  float master_gain_ = 1.0f;
  bool coupling_on_ = true;
  bool limiter_on_ = false;
  float peak_ = 0.0f;
  PeakLimiter limiter_;
};

}  // namespace prism::platform
