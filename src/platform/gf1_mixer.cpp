#include "platform/gf1_mixer.h"

#include <algorithm>

#include "platform/gf1_gain.h"

namespace prism::platform {

namespace {

constexpr std::uint32_t kFractionMask = (1u << kAddressFractionBits) - 1;
constexpr std::uint32_t kSampleAddressMask = kGf1MemoryBytes - 1;

template <bool kWide>
inline std::int32_t SampleAt(const std::uint8_t* memory, std::uint32_t address) {
  if constexpr (kWide) {
    const std::uint32_t byte = WideSampleByteAddress(address & kSampleAddressMask);
    return static_cast<std::int16_t>(memory[byte] | (memory[byte + 1] << 8));
  } else {
    // 8-bit data is scaled to the 16-bit range.
    return static_cast<std::int8_t>(memory[address & kSampleAddressMask]) * 256;
  }
}

// Linear interpolation with the next sample in memory, whatever the loop:
// the byte stored just after a loop end is heard.
template <bool kWide>
inline std::int32_t InterpolatedSample(const std::uint8_t* memory, std::uint32_t position) {
  const std::uint32_t address = position >> kAddressFractionBits;
  const std::int32_t s0 = SampleAt<kWide>(memory, address);
  const std::int32_t s1 = SampleAt<kWide>(memory, address + 1);
  return s0 + (((s1 - s0) * static_cast<std::int32_t>(position & kFractionMask)) >> kAddressFractionBits);
}

// The address has moved to or past the end. The overshoot is carried into the
// loop so that loop periods stay exact at any step.
void CrossEnd(std::uint32_t& position, std::uint8_t& control, std::uint8_t ramp_control, std::uint32_t start,
              std::uint32_t end) {
  if ((control & kVoiceIrqEnable) != 0) control |= kVoiceIrqPending;
  if ((control & kVoiceLoop) != 0) {
    const std::uint32_t overshoot = position - end;
    if ((control & kVoiceBidirectional) != 0) {
      control ^= kVoiceBackward;
      position = (end - overshoot) & kAddressMask;
    } else {
      position = (start + overshoot) & kAddressMask;
    }
  } else if ((ramp_control & kRampRollover) != 0) {
    position &= kAddressMask;
  } else {
    control |= kVoiceStopped;
    position = end;
  }
}

// The address would move to or below the start; position has not moved yet.
void CrossStart(std::uint32_t& position, std::uint8_t& control, std::uint8_t ramp_control, std::uint32_t step,
                std::uint32_t start, std::uint32_t end) {
  const std::int64_t moved = static_cast<std::int64_t>(position) - step;
  const auto overshoot = static_cast<std::uint32_t>(static_cast<std::int64_t>(start) - moved);
  if ((control & kVoiceIrqEnable) != 0) control |= kVoiceIrqPending;
  if ((control & kVoiceLoop) != 0) {
    if ((control & kVoiceBidirectional) != 0) {
      control ^= kVoiceBackward;
      position = (start + overshoot) & kAddressMask;
    } else {
      position = (end - overshoot) & kAddressMask;
    }
  } else if ((ramp_control & kRampRollover) != 0) {
    // Below address 0 the accumulator wraps to the top of the megabyte.
    position = static_cast<std::uint32_t>(moved) & kAddressMask;
  } else {
    control |= kVoiceStopped;
    position = start;
  }
}

// One ramp update: the increment moves the volume toward the end (up) or
// the start (down); at the limit it loops, turns or stops there.
void StepRamp(Gf1Voice& voice) {
  const std::int32_t increment = voice.ramp_rate & 0x3F;
  const std::int32_t low = voice.ramp_start << 4;
  const std::int32_t high = voice.ramp_end << 4;
  std::int32_t volume = voice.volume;
  std::uint8_t& control = voice.ramp_control;
  if ((control & kRampDown) == 0) {
    volume += increment;
    if (volume >= high) {
      if ((control & kRampIrqEnable) != 0) control |= kRampIrqPending;
      if ((control & kRampLoop) != 0) {
        const std::int32_t overshoot = volume - high;
        if ((control & kRampBidirectional) != 0) {
          control ^= kRampDown;
          volume = high - overshoot;
        } else {
          volume = low + overshoot;
        }
      } else {
        control |= kRampStopped;
        volume = high;
      }
    }
  } else {
    volume -= increment;
    if (volume <= low) {
      if ((control & kRampIrqEnable) != 0) control |= kRampIrqPending;
      if ((control & kRampLoop) != 0) {
        const std::int32_t overshoot = low - volume;
        if ((control & kRampBidirectional) != 0) {
          control ^= kRampDown;
          volume = low + overshoot;
        } else {
          volume = high - overshoot;
        }
      } else {
        control |= kRampStopped;
        volume = low;
      }
    }
  }
  voice.volume = static_cast<std::uint16_t>(std::clamp(volume, 0, 4095));
}

struct StereoGain {
  std::int32_t left, right;
};

inline StereoGain GainOf(const Gf1GainTables& gains, std::uint16_t volume, std::uint8_t pan) {
  const std::uint64_t level = gains.volume[volume & 0xFFF];
  return {static_cast<std::int32_t>((level * gains.pan_left[pan & 0x0F]) >> kGainFractionBits),
          static_cast<std::int32_t>((level * gains.pan_right[pan & 0x0F]) >> kGainFractionBits)};
}

template <bool kWide>
void MixFrames(Gf1Voice& voice, const std::uint8_t* memory, std::uint64_t first_frame, std::uint32_t frames,
               std::int32_t* mix) {
  const Gf1GainTables& gains = Gf1Gains();
  StereoGain gain = GainOf(gains, voice.volume, voice.pan);
  // Q16 gain x 16-bit sample, kept at Q8 so that 32 full voices still fit.
  constexpr int kMixShift = kGainFractionBits - 8;

  bool ramp_running = voice.RampRunning();
  if (!voice.WaveRunning() && !ramp_running) {
    // Nothing moves: the voice holds its sample at its volume.
    const std::int32_t sample = InterpolatedSample<kWide>(memory, voice.position_fx9);
    const std::int32_t left = (sample * gain.left) >> kMixShift;
    const std::int32_t right = (sample * gain.right) >> kMixShift;
    if (left == 0 && right == 0) return;
    for (std::uint32_t i = 0; i < frames; ++i) {
      mix[2 * i] += left;
      mix[2 * i + 1] += right;
    }
    return;
  }

  std::uint32_t position = voice.position_fx9;
  std::uint8_t control = voice.control;
  const std::uint8_t ramp_control = voice.ramp_control;
  const std::uint32_t start = voice.start_fx9;
  const std::uint32_t end = voice.end_fx9;
  // FC counts 1/1024 sample; the accumulator takes FC / 2 in 1/512 units.
  const std::uint32_t step = voice.frequency >> 1;
  const std::uint64_t ramp_period_mask = (std::uint64_t{1} << (3 * (voice.ramp_rate >> 6))) - 1;
  bool wave_running = voice.WaveRunning();

  for (std::uint32_t i = 0; i < frames; ++i) {
    const std::int32_t sample = InterpolatedSample<kWide>(memory, position);
    mix[2 * i] += (sample * gain.left) >> kMixShift;
    mix[2 * i + 1] += (sample * gain.right) >> kMixShift;

    if (wave_running) {
      if ((control & kVoiceBackward) == 0) {
        position += step;
        if (position >= end) {
          CrossEnd(position, control, ramp_control, start, end);
          wave_running = (control & (kVoiceStopped | kVoiceStop)) == 0;
        }
      } else if (position <= start || position - start <= step) {
        CrossStart(position, control, ramp_control, step, start, end);
        wave_running = (control & (kVoiceStopped | kVoiceStop)) == 0;
      } else {
        position -= step;
      }
    }
    if (ramp_running && ((first_frame + i) & ramp_period_mask) == 0) {
      // The ramp never changes the rollover bit, so the address side's copy
      // of the ramp control stays right.
      StepRamp(voice);
      ramp_running = voice.RampRunning();
      gain = GainOf(gains, voice.volume, voice.pan);
    }
  }
  voice.position_fx9 = position;
  voice.control = control;
}

}  // namespace

bool SitsOnBoundaryWithIrq(const Gf1Voice& voice) {
  if ((voice.control & kVoiceIrqEnable) == 0 || (voice.control & kVoiceLoop) != 0) return false;
  if (voice.WaveRunning()) return false;
  if ((voice.control & kVoiceBackward) == 0) return voice.position_fx9 >= voice.end_fx9;
  return voice.position_fx9 <= voice.start_fx9;
}

void MixVoice(Gf1Voice& voice, const std::uint8_t* memory, std::uint64_t first_frame, std::uint32_t frames,
              std::int32_t* mix) {
  if (SitsOnBoundaryWithIrq(voice)) voice.control |= kVoiceIrqPending;
  if ((voice.control & kVoice16Bit) != 0) {
    MixFrames<true>(voice, memory, first_frame, frames, mix);
  } else {
    MixFrames<false>(voice, memory, first_frame, frames, mix);
  }
}

}  // namespace prism::platform
