#pragma once
// The page's sound: a WebAudio script processor asks for blocks of frames on
// the page's thread, and each request advances the machine by exactly that
// many frames, interrupts included, as the desktop's audio callback does.
// The sound is the master clock; between requests the machine time is
// estimated from the wall time since the last one, so that frames can leave
// evenly although the sound moves time on in blocks.

#include <cstdint>
#include <vector>

#include "platform/host/linear_resampler.h"
#include "platform/host/playback_buffer.h"
#include "platform/machine.h"
#include "platform/wall_clock.h"

namespace prism::host {

struct AudioCounters {
  std::uint64_t callbacks = 0;
  // Requests that came after their block should already have played: the
  // browser played silence there.
  std::uint64_t late_callbacks = 0;
  // Requests the queued sound could not fill.
  std::uint64_t dry_callbacks = 0;
};

class BrowserAudio {
 public:
  BrowserAudio();
  ~BrowserAudio();
  BrowserAudio(const BrowserAudio&) = delete;
  BrowserAudio& operator=(const BrowserAudio&) = delete;

  // Sets up the page's audio context (the page makes it on a user action);
  // false when the browser has none.
  bool Open();
  // From now on the page's sound drives machine.
  void Start(platform::Machine& machine);
  void Close();

  // The machine time now: the time of the last request plus the wall time
  // since, never more than one block ahead.
  platform::Ticks EstimatedNow() const;
  const AudioCounters& counters() const { return counters_; }
  std::uint32_t rate_hz() const { return rate_hz_; }

  // The request of the script processor (frame_count frames; late when the
  // block's play time had passed). Returns the interleaved stereo frames.
  const std::int16_t* Fill(std::size_t frame_count, bool late);

 private:
  std::uint32_t rate_hz_ = 0;
  bool open_ = false;
  platform::Machine* machine_ = nullptr;
  platform::AudioClockPacer pacer_;
  LinearResampler resampler_;
  PlaybackBuffer buffer_;
  std::vector<std::int16_t> converted_;
  std::vector<std::int16_t> block_;
  platform::Ticks last_request_ticks_ = 0;
  double last_request_ms_ = 0;
  platform::Ticks block_ticks_ = 0;
  AudioCounters counters_;
};

}  // namespace prism::host
