#include "apps/prismplay/render.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "apps/prismplay/module_info.h"
#include "apps/prismplay/module_session.h"
#include "apps/prismplay/output_level.h"
#include "apps/prismplay/row_log.h"
#include "apps/prismplay/row_silence.h"
#include "platform/host/audio_resampler.h"
#include "platform/host/headless/wav_file.h"
#include "player/player.h"

namespace prism::prismplay {

namespace {

// Machine time moves on in steps of one PC-timer interrupt, so a render
// stops within a millisecond of the moment the song loops.
constexpr platform::Ticks kStep = platform::kPitInputHz / 1000;
// A song that never loops (a pattern loop without end, a jump to itself
// that never counts) stops here unless --seconds says otherwise.
constexpr double kLongestSong = 3600.0;

class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}
  void Show(double fraction, double seconds) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100) && fraction < 1.0) return;
    last_ = now;
    const int width = 40;
    const int filled = static_cast<int>(fraction * width);
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%%  %d:%02d", filled, "########################################",
                 width - filled, "........................................", static_cast<int>(fraction * 100),
                 static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
    std::fflush(stderr);
  }
  void Finish() {
    if (enabled_) std::fprintf(stderr, "\n");
  }

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point last_{};
};

void PrintRow(const LoggedRow& row) {
  std::printf("%.3f\t%u\t%u\t%u\t%u\t%u\n", row.seconds(), row.order, row.pattern, row.row, row.speed, row.tempo);
}

}  // namespace

int RenderInVirtualTime(const PlayOptions& options) {
  if (auto error = OpenModule(options, platform::ClockKind::kVirtual)) {
    std::fprintf(stderr, "prismplay: %s: %s\n", options.file.c_str(), error->c_str());
    return 1;
  }
  if (options.info) PrintModuleInfo(stdout);

  host::WavFile wav;
  if (options.wav_file && !wav.Open(*options.wav_file, options.rate_hz)) {
    std::fprintf(stderr, "prismplay: cannot write %s\n", options.wav_file->c_str());
    CloseModule();
    return 1;
  }
  host::AudioResampler resampler(options.rate_hz);
  std::vector<std::int16_t> converted;

  platform::Machine& machine = platform::TheMachine();
  StartRowLog();
  StartModule(options);
  const platform::Ticks start = machine.Now();
  const double limit = options.seconds.value_or(kLongestSong);
  const auto wall_start = std::chrono::steady_clock::now();
  ProgressBar progress(options.wav_file.has_value() && ::isatty(STDERR_FILENO) != 0);
  const double song_length = std::max<double>(player::GetSongLength(), 1);
  RowSilence silence(start);
  bool stalled = false;

  std::vector<LoggedRow> rows;
  bool looped = false;
  bool lost_rows = false;
  double seconds = 0;
  while (!looped) {
    machine.AdvanceTo(machine.Now() + kStep);
    seconds = static_cast<double>(machine.Now() - start) / platform::kPitInputHz;
    rows.clear();
    lost_rows |= !TakeLoggedRows(rows);
    for (const LoggedRow& row : rows) {
      silence.RowStarted(start + row.machine_ticks);
      if (!options.seconds && row.loop_count >= options.loops) {
        looped = true;
        break;
      }
      if (options.rows && !row.delay_repeat) PrintRow(row);
    }
    // A song that speed 0 has frozen starts no more rows, yet counts as
    // ended (its loop count is 255): stop at once rather than at the cap.
    if (!options.seconds && player::GetLoopCount() >= options.loops) looped = true;
    // A song that starts no rows (an XM at tempo 1 or 2 never ticks) has
    // ended too.
    if (!options.seconds && !looped && silence.Ended(machine.Now())) stalled = looped = true;
    {
      platform::MachineLock lock(machine);
      converted.clear();
      for (const platform::AudioChunk& chunk : machine.Audio().Take()) resampler.Convert(chunk, converted);
    }
    if (options.wav_file) wav.Write(converted.data(), converted.size() / 2);
    if (seconds >= limit) break;
    const double fraction =
        options.seconds ? seconds / limit
                        : (player::GetLoopCount() * song_length + player::GetOrder()) / (options.loops * song_length);
    progress.Show(std::min(fraction, 1.0), seconds);
  }
  progress.Show(1.0, seconds);
  progress.Finish();
  StopRowLog();
  if (!looped && !options.seconds) {
    std::fprintf(stderr, "prismplay: the song did not loop within %.0f seconds; stopped there\n", kLongestSong);
  }
  if (lost_rows) std::fprintf(stderr, "prismplay: some rows came too fast to be listed\n");
  if (stalled) {
    std::fprintf(stderr, "prismplay: no row started for %.0f seconds; the song ends there\n", RowSilence::kSeconds);
  }

  converted.clear();
  resampler.Flush(converted);
  bool ok = true;
  if (options.wav_file) {
    wav.Write(converted.data(), converted.size() / 2);
    ok = wav.Close();
    if (!ok) std::fprintf(stderr, "prismplay: writing %s failed\n", options.wav_file->c_str());
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  if (options.wav_file) {
    std::fprintf(stderr, "prismplay: %.1f s of music in %.2f s (%.1f x real time)\n", seconds, wall,
                 wall > 0 ? seconds / wall : 0.0);
    PrintOutputPeak(stderr);
  }
  CloseModule();
  return ok ? 0 : 1;
}

}  // namespace prism::prismplay
