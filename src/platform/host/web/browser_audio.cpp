#include "platform/host/web/browser_audio.h"

#include <emscripten.h>

#include <algorithm>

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
      const pointer = Module._PrismWebAudioFill(block_frames, late);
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

EM_JS(void, PrismWebCloseAudio, (), {
  if (Module.prismAudioNode) {
    Module.prismAudioNode.onaudioprocess = null;
    Module.prismAudioNode.disconnect();
    Module.prismAudioNode = null;
  }
});

extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* PrismWebAudioFill(int frame_count, int late) {
  if (g_audio == nullptr || frame_count <= 0) return nullptr;
  return g_audio->Fill(static_cast<std::size_t>(frame_count), late != 0);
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
  last_request_ticks_ = machine.Now();
  last_request_ms_ = emscripten_get_now();
}

void BrowserAudio::Close() {
  if (!open_) return;
  PrismWebCloseAudio();
  open_ = false;
  machine_ = nullptr;
  if (g_audio == this) g_audio = nullptr;
}

platform::Ticks BrowserAudio::EstimatedNow() const {
  if (machine_ == nullptr) return 0;
  const double elapsed_ms = std::max(0.0, emscripten_get_now() - last_request_ms_);
  const auto elapsed = static_cast<platform::Ticks>(elapsed_ms * platform::kPitInputHz / 1000.0);
  return last_request_ticks_ + std::min(elapsed, block_ticks_);
}

const std::int16_t* BrowserAudio::Fill(std::size_t frame_count, bool late) {
  ++counters_.callbacks;
  if (late) ++counters_.late_callbacks;
  if (block_.size() < frame_count * 2) block_.resize(frame_count * 2);
  if (machine_ != nullptr) {
    machine_->AdvanceTo(pacer_.Advance(frame_count));
    last_request_ticks_ = machine_->Now();
    last_request_ms_ = emscripten_get_now();
    std::vector<platform::AudioChunk> chunks;
    {
      platform::MachineLock lock(*machine_);
      chunks = machine_->Audio().Take();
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
