#include "platform/host/web/browser_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace prism::host {

namespace {

// The script processor's block: 1,024 frames, 23 ms at 44,100 Hz. The page's
// thread also draws the show, so a block must outlast the longest frame
// comfortably; shorter blocks run dry while a frame is drawn.
constexpr int kBlockFrames = 1024;
// Queued beyond a request before sound starts: the converter hands out its
// frames a little unevenly.
constexpr std::size_t kCushionFrames = 256;
constexpr std::size_t kLimitFrames = 16384;
// The rate the page's audio context is asked for; the browser may insist on
// its own (then that one counts).
constexpr int kWantedRateHz = 44'100;

BrowserAudio* g_audio = nullptr;

constexpr double kTicksPerMs = platform::kPitInputHz / 1000.0;

}  // namespace

// The page's audio context, made by the page on the start button (browsers
// start sound only after a user action) or made here; a script processor
// that calls back into the program for each block. Returns the rate, or 0.
EM_JS(int, PrismWebOpenAudio, (int block_frames, int wanted_rate), {
  let context = Module.audioContext;
  try {
    if (!context) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return 0;
      context = new AudioContextClass({sampleRate: wanted_rate});
      Module.audioContext = context;
    }
    const node = context.createScriptProcessor(block_frames, 0, 2);
    node.onaudioprocess = function(event) {
      const late = event.playbackTime < context.currentTime ? 1 : 0;
      const pointer = Module._PrismWebAudioFill(block_frames, late, event.playbackTime);
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      if (pointer === 0) {
        left.fill(0);
        right.fill(0);
        return;
      }
      const samples = HEAP16.subarray(pointer >> 1, (pointer >> 1) + block_frames * 2);
      for (let i = 0; i < block_frames; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
    };
    node.connect(context.destination);
    Module.prismAudioNode = node;
    if (context.state !== "running") context.resume();
    return context.sampleRate | 0;
  } catch (error) {
    console.warn("prism: no sound: " + error);
    return 0;
  }
});

// The audio context's clock now, in seconds: its output timestamp carried
// on by the page's clock, which moves smoothly where the context's own time
// moves in steps of its render quantum.
EM_JS(double, PrismWebAudioTime, (), {
  const context = Module.audioContext;
  if (!context) return 0;
  if (context.getOutputTimestamp) {
    const stamp = context.getOutputTimestamp();
    if (stamp.contextTime > 0 && stamp.performanceTime > 0) {
      return stamp.contextTime + Math.max(0, performance.now() - stamp.performanceTime) / 1000;
    }
  }
  return context.currentTime;
});

EM_JS(void, PrismWebCloseAudio, (), {
  if (Module.prismAudioNode) {
    Module.prismAudioNode.onaudioprocess = null;
    Module.prismAudioNode.disconnect();
    Module.prismAudioNode = null;
  }
});

extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* PrismWebAudioFill(int frame_count, int late,
                                                                      double playback_time) {
  if (g_audio == nullptr || frame_count <= 0) return nullptr;
  return g_audio->Fill(static_cast<std::size_t>(frame_count), late != 0, playback_time);
}

BrowserAudio::BrowserAudio()
    : pacer_(kWantedRateHz), resampler_(kWantedRateHz), buffer_(kCushionFrames, kLimitFrames) {}

BrowserAudio::~BrowserAudio() { Close(); }

bool BrowserAudio::Open() {
  const int rate = PrismWebOpenAudio(kBlockFrames, kWantedRateHz);
  if (rate <= 0) return false;
  rate_hz_ = static_cast<std::uint32_t>(rate);
  pacer_ = platform::AudioClockPacer(rate_hz_);
  resampler_ = LinearResampler(rate_hz_);
  block_ticks_ = static_cast<platform::Ticks>(kBlockFrames) * platform::kPitInputHz / rate_hz_;
  block_.assign(static_cast<std::size_t>(kBlockFrames) * 2, 0);
  open_ = true;
  g_audio = this;
  return true;
}

void BrowserAudio::Start(platform::Machine& machine) {
  machine_ = &machine;
  smooth_known_ = false;
  last_estimate_ = 0;
}

void BrowserAudio::Close() {
  if (!open_) return;
  PrismWebCloseAudio();
  open_ = false;
  machine_ = nullptr;
  if (g_audio == this) g_audio = nullptr;
}

double BrowserAudio::HeardTicks() const {
  // The sound heard now: the end of the last block requested, less the
  // time until it plays. Blocks follow each other without a gap, so this
  // moves on however unevenly the requests come; but the audio context's
  // clock moves in the device's steps (10 ms in a headless browser).
  const double until_end_s = heard_end_time_s_ - PrismWebAudioTime();
  return static_cast<double>(heard_end_ticks_) - until_end_s * platform::kPitInputHz;
}

void BrowserAudio::FollowTheSound() {
  const double now_ms = emscripten_get_now();
  // The machine runs about two blocks ahead of the sound (one playing, one
  // queued), as the window's does; the estimate leads the sound by one.
  const double target = HeardTicks() + static_cast<double>(block_ticks_);
  const double error = target - (offset_ticks_ + now_ms * kTicksPerMs);
  if (!smooth_known_ || std::abs(error) > 4.0 * static_cast<double>(block_ticks_)) {
    // The first block, or a stall: start from the sound as it is.
    offset_ticks_ = target - now_ms * kTicksPerMs;
    smooth_known_ = true;
  } else {
    // A tenth of the difference at each block: the steps of the context's
    // clock average out, a real drift between the clocks is followed
    // within a few tenths of a second.
    offset_ticks_ += error * 0.1;
  }
}

platform::Ticks BrowserAudio::EstimatedNow() const {
  if (machine_ == nullptr) return 0;
  const platform::Ticks now = machine_->Now();
  if (!smooth_known_) return now;
  // The wall clock at the sound's pace and phase; never more than one block
  // beyond machine time, and never back.
  const double estimate = std::max(0.0, offset_ticks_ + emscripten_get_now() * kTicksPerMs);
  const platform::Ticks ticks = std::min(static_cast<platform::Ticks>(estimate), now + block_ticks_);
  last_estimate_ = std::max(last_estimate_, ticks);
  return last_estimate_;
}

const std::int16_t* BrowserAudio::Fill(std::size_t frame_count, bool late, double playback_time_s) {
  ++counters_.callbacks;
  if (late) ++counters_.late_callbacks;
  if (block_.size() < frame_count * 2) block_.resize(frame_count * 2);
  if (machine_ != nullptr) {
    machine_->AdvanceTo(pacer_.Advance(frame_count));
    heard_end_ticks_ = machine_->Now();
    heard_end_time_s_ = playback_time_s + static_cast<double>(frame_count) / rate_hz_;
    FollowTheSound();
    std::vector<platform::AudioChunk> chunks;
    {
      platform::MachineLock lock(*machine_);
      chunks = machine_->TakeAudio();
    }
    converted_.clear();
    for (const platform::AudioChunk& chunk : chunks) resampler_.Convert(chunk, converted_);
    buffer_.Push(converted_.data(), converted_.size() / 2);
    if (buffer_.playing() && buffer_.queued_frames() < frame_count) ++counters_.dry_callbacks;
  }
  buffer_.Pop(block_.data(), frame_count);
  return block_.data();
}

}  // namespace prism::host
