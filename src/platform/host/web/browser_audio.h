#pragma once
// The page's sound: a WebAudio script processor asks for blocks of frames on
// the page's thread, and each request advances the machine by exactly that
// many frames, interrupts included, as the desktop's audio callback does.
// The sound is the master clock. The browser asks for blocks unevenly (two
// at once, then none for two blocks' time), so frames are paced by an
// estimate of machine time instead: the page's clock, locked in pace and
// phase to the sound being heard (by the audio context's clock), so that
// frames leave evenly while the pictures keep to the sound.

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

  // The machine time now: that of the sound being heard plus one block,
  // moving evenly; never more than one block beyond the machine's own time.
  platform::Ticks EstimatedNow() const;
  const AudioCounters& counters() const { return counters_; }
  std::uint32_t rate_hz() const { return rate_hz_; }

  // The request of the script processor: frame_count frames that play from
  // playback_time_s of the audio context's clock (late when that had
  // passed). Returns the interleaved stereo frames.
  const std::int16_t* Fill(std::size_t frame_count, bool late, double playback_time_s);

 private:
  std::uint32_t rate_hz_ = 0;
  bool open_ = false;
  platform::Machine* machine_ = nullptr;
  platform::AudioClockPacer pacer_;
  LinearResampler resampler_;
  PlaybackBuffer buffer_;
  std::vector<std::int16_t> converted_;
  std::vector<std::int16_t> block_;
  double HeardTicks() const;
  // After each request: the estimate follows the sound heard.
  void FollowTheSound();

  // The machine time at the end of the last block requested, and when that
  // end is heard by the audio context's clock.
  platform::Ticks heard_end_ticks_ = 0;
  double heard_end_time_s_ = 0;
  // The estimate is the page's clock plus this offset, kept on the sound.
  double offset_ticks_ = 0;
  bool smooth_known_ = false;
  mutable platform::Ticks last_estimate_ = 0;
  platform::Ticks block_ticks_ = 0;
  AudioCounters counters_;
};

}  // namespace prism::host
