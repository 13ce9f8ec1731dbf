#include "platform/host/sdl/speaker_output.h"

#include "platform/host/sdl/quiet_sound_library.h"

#include <algorithm>

namespace prism::host {

namespace {

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Queued beyond a request before sound starts: the converter's unevenness.
constexpr std::size_t kCushionFrames = 256;
// At least this many may wait, and room for two periods besides the one
// being converted: after the silent start a period's worth stays queued.
constexpr std::size_t kLimitFrames = 8192;

}  // namespace

SpeakerOutput::SpeakerOutput(std::uint16_t device_frames)
    : device_frames_(device_frames),
      pacer_(kHostAudioRateHz),
      buffer_(kCushionFrames, std::max<std::size_t>(kLimitFrames, std::size_t{device_frames} * 4)) {
  // Room for a period's converted sound with the resampler's slack, made
  // here rather than on the audio thread.
  converted_.reserve(std::size_t{device_frames} * 2 * 2 + 4096);
}

bool SpeakerOutput::Open() {
  if (!OpenSdl()) return false;
  QuietSoundLibrary();
  if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kHostAudioRateHz);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = device_frames_;
  wanted.callback = &SpeakerOutput::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to the device's own format, so the
  // callback always counts 44,100 Hz frames for the pacer.
  device_ = Sdl().SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    Close();
    return false;
  }
  return true;
}

void SpeakerOutput::Start(platform::Machine& machine) {
  machine_ = &machine;
  last_callback_ns_.store(SteadyNowNs());
  if (device_ != 0) Sdl().SDL_PauseAudioDevice(device_, 0);
}

void SpeakerOutput::Close() {
  if (device_ != 0) Sdl().SDL_CloseAudioDevice(device_);
  device_ = 0;
  machine_ = nullptr;
  if (subsystem_) Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

void SpeakerOutput::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<SpeakerOutput*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                          static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t)));
}

bool SpeakerOutput::SilentFor(std::chrono::milliseconds span) const {
  if (machine_ == nullptr || detached_.load()) return false;
  return SteadyNowNs() - last_callback_ns_.load() > std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
}

void SpeakerOutput::Fill(std::int16_t* out, std::size_t frame_count) {
  const std::int64_t asked_ns = SteadyNowNs();
  last_callback_ns_.store(asked_ns);
  if (paused_.load()) {
    // What is queued waits for the resume.
    std::fill(out, out + frame_count * 2, std::int16_t{0});
    return;
  }
  if (machine_ != nullptr && !detached_.load()) {
    const platform::Ticks from = machine_->Now();
    const platform::Ticks to = pacer_.Advance(frame_count);
    machine_->AdvanceTo(to);
    {
      platform::MachineLock lock(*machine_);
      machine_->TakeAudioInto(chunks_);
    }
    converted_.clear();
    for (const platform::AudioChunk& chunk : chunks_) resampler_.Convert(chunk, converted_);
    buffer_.Push(converted_.data(), converted_.size() / 2);
    machine_->NoteAudioStep(from, to, asked_ns);
  }
  buffer_.Pop(out, frame_count);
  underruns_.store(buffer_.underruns());
}

}  // namespace prism::host
