/*
 * Plays the composed show module through the player and the emulated card, collects the output and
 * measures its levels. The card settings come first, then the module goes through a temporary file
 * into the loader, and playback runs in steps of machine time while the audio stream is drained
 * into one buffer. Measuring works on that buffer alone and needs no machine.
 */
#include "music_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/compose.h"
#include "platform/machine.h"
#include "platform/types.h"
#include "player/card_settings.h"
#include "player/load_module.h"
#include "player/player.h"
#include "player/ultrasnd.h"
#include "runtime/temp_module.h"

namespace prism::artgen::testing {
namespace {

// A tenth of a second of machine time between takes keeps the stream's
// chunks small without slowing the run.
constexpr platform::Ticks kStep = platform::kPitInputHz / 10;

// The first chunk with frames sets the rate. A later chunk at another rate clears single_rate but
// is still appended, so time computed from frame counts holds only while the flag is true.
void TakeInto(RenderedAudio& audio) {
  for (platform::AudioChunk& chunk : platform::TheMachine().Audio().Take()) {
    if (chunk.frames.empty()) continue;
    if (audio.rate_hz == 0) audio.rate_hz = chunk.rate_hz;
    if (chunk.rate_hz != audio.rate_hz) audio.single_rate = false;
    audio.frames.insert(audio.frames.end(), chunk.frames.begin(), chunk.frames.end());
  }
}

// Silence has no logarithm, so it gets a floor of -200 dB. Half of full scale, 16384, gives about
// -6.02.
double Dbfs(double magnitude) { return magnitude > 0.0 ? 20.0 * std::log10(magnitude / kFullScale) : -200.0; }

}  // namespace

RenderedAudio RenderShowModule(double seconds) {
  RenderedAudio audio;
  // The card where ULTRASND puts it, as the show's start-up finds it.
  player::SetCardIrq(player::UltrasndIrq());
  player::SetCardDma(player::UltrasndDma());
  player::SetCardPort(player::UltrasndPort());
  std::vector<std::uint8_t> image = ComposeShowModule();
  runtime::WriteTempModule(image);
  if (player::LoadModule(runtime::kTempModuleName, 0, 0) != 0) return audio;
  runtime::DeleteTempModule();

  platform::Machine& machine = platform::TheMachine();
  machine.Audio().Take();  // whatever the card made while it was set up
  player::StartPlayback(255, 36, 0);
  const auto length = static_cast<platform::Ticks>(std::llround(seconds * platform::kPitInputHz));
  const platform::Ticks end = machine.Now() + length;
  while (machine.Now() < end) {
    // The min shortens the last step so that the clock is not sent past the requested end.
    machine.AdvanceTo(std::min(end, machine.Now() + kStep));
    TakeInto(audio);
  }
  player::StopPlayback();
  player::FreeModule();
  TakeInto(audio);
  return audio;
}

Levels MeasureLevels(const RenderedAudio& audio, std::size_t first_frame, std::size_t end_frame) {
  Levels levels;
  end_frame = std::min(end_frame, audio.frame_count());
  // An empty or reversed range reports silence here; going on would divide by zero samples.
  if (first_frame >= end_frame) {
    levels.peak_dbfs = levels.rms_dbfs = Dbfs(0.0);
    return levels;
  }
  double sum_of_squares = 0.0;
  // Frame f occupies entries 2f and 2f + 1, so both sides enter the same peak and sum.
  for (std::size_t i = 2 * first_frame; i < 2 * end_frame; ++i) {
    // Widening to int lets the magnitude of -32768 be 32768, which a 16-bit value cannot hold.
    const int sample = audio.frames[i];
    levels.peak = std::max(levels.peak, std::abs(sample));
    if (sample == 32767 || sample == -32768) ++levels.clipped;
    sum_of_squares += static_cast<double>(sample) * sample;
  }
  const double samples = 2.0 * static_cast<double>(end_frame - first_frame);
  levels.peak_dbfs = Dbfs(levels.peak);
  levels.rms_dbfs = Dbfs(std::sqrt(sum_of_squares / samples));
  return levels;
}

}  // namespace prism::artgen::testing
