#pragma once
// The audio device, and with it the machine's clock: each time the device
// asks for N frames, the machine runs N frames' worth of time on the audio
// thread (its interrupts included), and the sound it made meanwhile is
// converted to the device's rate and handed over.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/audio_resampler.h"
#include "platform/host/playback_buffer.h"
#include "platform/machine.h"
#include "platform/wall_clock.h"

namespace prism::host {

class SpeakerOutput {
 public:
  SpeakerOutput();
  ~SpeakerOutput() { Close(); }
  SpeakerOutput(const SpeakerOutput&) = delete;
  SpeakerOutput& operator=(const SpeakerOutput&) = delete;

  // Opens the default device at 44,100 Hz stereo, paused. False when there
  // is none.
  bool Open();
  // From now on the device drives machine.
  void Start(platform::Machine& machine);
  // No callback runs after this returns.
  void Close();

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  void Fill(std::int16_t* out, std::size_t frame_count);

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  platform::Machine* machine_ = nullptr;
  platform::AudioClockPacer pacer_;
  AudioResampler resampler_;
  PlaybackBuffer buffer_;
  std::vector<std::int16_t> converted_;
};

}  // namespace prism::host
