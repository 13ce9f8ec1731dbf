#pragma once
// The audio device, and with it the machine's clock: each time the device
// asks for N frames, the machine runs N frames' worth of time on the audio
// thread (its interrupts included), and the sound it made meanwhile is
// converted to the device's rate and handed over.

#include "platform/host/sdl/sdl_library.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/audio_resampler.h"
#include "platform/host/playback_buffer.h"
#include "platform/machine.h"
#include "platform/wall_clock.h"

namespace prism::host {

// A device period shorter than the 1/70 s refresh, so that machine time
// moves on in steps smaller than a frame and paced flips stay even.
inline constexpr std::uint16_t kShowDeviceFrames = 512;
// A player with no picture to pace can take longer periods (93 ms; keys
// still answer within two): eight times fewer wake-ups of the audio
// thread, each with the same fixed costs.
inline constexpr std::uint16_t kPlayerDeviceFrames = 4096;

class SpeakerOutput {
 public:
  // device_frames: the frames the device asks for at a time, which is also
  // the step in which machine time moves on.
  explicit SpeakerOutput(std::uint16_t device_frames = kShowDeviceFrames);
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
  // Whether the started device has not asked for sound for this long: it
  // no longer drives the machine.
  bool SilentFor(std::chrono::milliseconds span) const;
  // From now on the device no longer drives the machine (another clock
  // does); it plays what is queued, then silence.
  void Detach() { detached_.store(true); }
  // While paused, the device plays silence and machine time stands still.
  void SetPaused(bool paused) { paused_.store(paused); }
  // Requests that found too little sound queued.
  std::uint64_t underruns() const { return underruns_.load(); }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  void Fill(std::int16_t* out, std::size_t frame_count);

  std::uint16_t device_frames_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  platform::Machine* machine_ = nullptr;
  std::atomic<bool> detached_{false};
  std::atomic<bool> paused_{false};
  std::atomic<std::uint64_t> underruns_{0};
  // When the device last asked for sound (steady clock, nanoseconds).
  std::atomic<std::int64_t> last_callback_ns_{0};
  platform::AudioClockPacer pacer_;
  AudioResampler resampler_;
  PlaybackBuffer buffer_;
  // Kept from one request to the next, so that the audio thread does not
  // allocate once their sizes have settled.
  std::vector<platform::AudioChunk> chunks_;
  std::vector<std::int16_t> converted_;
};

}  // namespace prism::host
