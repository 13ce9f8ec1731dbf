#include "apps/prismplay/play_clock.h"
#include "apps/prismplay/render.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "apps/prismplay/module_info.h"
#include "apps/prismplay/module_session.h"
#include "apps/prismplay/output_check.h"
#include "apps/prismplay/output_level.h"
#include "apps/prismplay/play_signals.h"
#include "apps/prismplay/row_log.h"
#include "apps/prismplay/song_end.h"
#include "apps/prismplay/song_measure.h"
#include "platform/host/audio_resampler.h"
#include "platform/host/headless/sound_file.h"
#include "player/player.h"

namespace prism::prismplay {

namespace {

// A render looks at the song in steps of one PC-timer interrupt, so it
// stops within a millisecond of the moment the song loops. Machine time
// moves a hundred of those at a time: at a thousand times real time a
// millisecond of music is a microsecond of work, of which the step's own
// round (rows, the sound's hand-over, its conversion, the file) was a
// fifth, and the converter works best on longer pieces. Within a long step
// the machine stops wherever the song may have ended (a row started, the
// player stopped, the time ran out), and the short step there is looked
// at; elsewhere the short steps have nothing to see. The sound does not
// depend on the step.
constexpr platform::Ticks kStep = platform::kPitInputHz / 1000;
constexpr platform::Ticks kLongStep = 100 * kStep;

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

// A reader that went away gives EPIPE on the write, not the end of us.
class IgnoreBrokenPipe {
 public:
  IgnoreBrokenPipe() { previous_ = ::signal(SIGPIPE, SIG_IGN); }
  ~IgnoreBrokenPipe() { ::signal(SIGPIPE, previous_); }

 private:
  sighandler_t previous_;
};

}  // namespace

int RenderInVirtualTime(const PlayOptions& options) {
  const std::string& file = options.files.front();
  const char* out_name = options.out_file ? options.out_file->c_str() : "";
  if (options.out_file) {
    if (auto problem = CheckOutputFile(*options.out_file, options.files, options.force)) {
      std::fprintf(stderr, "prismplay: %s: %s\n", out_name, problem->c_str());
      return 2;
    }
  }
  // Play time, which includes the player's lead-in before its first row.
  const double limit = options.seconds.value_or(kLongestSong);
  std::optional<host::SoundFormat> format;
  if (options.out_file) format = OutputFormat(*options.out_file);
  const bool show_progress = options.out_file.has_value() && !options.quiet && ::isatty(STDERR_FILENO) != 0;
  // The song is measured first only where its length is wanted before it
  // plays: for --info, for the progress bar, and for a format that could
  // not hold the longest render the limit allows.
  const bool length_unchecked = format && CheckOutputLength(*format, limit, options.rate_hz).has_value();
  std::optional<SongMeasure> measure;
  if (options.info || show_progress || length_unchecked) {
    MeasureResult measured = MeasureSong(file, options, limit);
    if (!measured.measure) {
      std::fprintf(stderr, "prismplay: %s: %s\n", file.c_str(), measured.error.c_str());
      return 1;
    }
    measure = std::move(measured.measure);
  } else if (auto error = StartOnceWithoutCard(file, options)) {
    std::fprintf(stderr, "prismplay: %s: %s\n", file.c_str(), error->c_str());
    return 1;
  }
  const double expected =
      measure ? std::min(limit, options.seconds.value_or(measure->lead_in_seconds + measure->seconds)) : limit;
  if (format) {
    if (auto problem = CheckOutputLength(*format, expected, options.rate_hz)) {
      std::fprintf(stderr, "prismplay: %s: %s\n", out_name, problem->c_str());
      return 2;
    }
  }
  if (auto error = OpenModule(file, platform::ClockKind::kVirtual, CardUse::kCard, UploadOf(options))) {
    std::fprintf(stderr, "prismplay: %s: %s\n", file.c_str(), error->c_str());
    return 1;
  }
  if (options.info) PrintModuleInfo(stdout, file, &*measure, options.json);

  PlaySignals signals;
  IgnoreBrokenPipe ignore_broken_pipe;
  host::SoundFile sound;
  if (options.out_file) {
    if (!sound.Open(*options.out_file, *format, options.rate_hz, options.force)) {
      std::fprintf(stderr, "prismplay: %s: %s\n", out_name, sound.error().c_str());
      CloseModule();
      return 1;
    }
    PlaySignals::RemoveOnAbandon(sound.temporary_path());
  }
  host::AudioResampler resampler(options.rate_hz);
  std::vector<std::int16_t> converted;
  // Kept from step to step: a render takes its sound in small steps and
  // should not allocate for each.
  std::vector<platform::AudioChunk> chunks;

  platform::Machine& machine = platform::TheMachine();
  StartRowLog();
  StartModule(options);
  const auto wall_start = std::chrono::steady_clock::now();
  ProgressBar progress(show_progress);

  SongEnd end(options.seconds ? 0 : options.loops);
  std::vector<LoggedRow> rows;
  bool ended = false;
  bool write_failed = false;
  bool lost_rows = false;
  double seconds = 0;
  // What a short step's end looks at: the rows begun, whether the song
  // stopped, whether the time is up.
  const auto look_at_step = [&] {
    seconds = PlaySeconds();
    rows.clear();
    lost_rows |= !TakeLoggedRows(rows);
    for (const LoggedRow& row : rows) {
      if (end.RowStarted(row.seconds(), row.loop_count)) {
        ended = true;
        break;
      }
      if (options.rows && !row.delay_repeat) PrintRow(row);
    }
    if (!options.seconds && end.Stopped(seconds, player::GetLoopCount())) ended = true;
  };
  // After an event: whether that look could find anything. Rows begin,
  // the loop count changes and play time moves on only in the player's
  // interrupts, so a short step without a stop here ends as the one before.
  // It runs after every event, so it stays cheap.
  const std::function<bool()> may_have_ended = [&] {
    if (RowsWaiting()) return true;
    const double now = PlaySecondsBetweenInterrupts();
    return now >= limit || (!options.seconds && end.Stopped(now, player::GetLoopCount()));
  };
  const platform::Ticks start = machine.Now();
  const auto end_of_short_step = [&](platform::Ticks t) {
    return start + (t - start + kStep - 1) / kStep * kStep;
  };
  platform::Ticks long_step_end = start;
  while (!ended && !PlaySignals::StopRequested()) {
    long_step_end += kLongStep;
    for (;;) {
      if (machine.AdvanceTo(long_step_end, may_have_ended)) machine.AdvanceTo(end_of_short_step(machine.Now()));
      look_at_step();
      if (ended || seconds >= limit || machine.Now() == long_step_end) break;
    }
    {
      platform::MachineLock lock(machine);
      machine.TakeAudioInto(chunks);
      for (const platform::AudioChunk& chunk : chunks) resampler.Convert(chunk, converted);
    }
    // Handed over in long pieces, which the file writes as they are, without
    // gathering.
    if (converted.size() / 2 >= host::SoundFile::kLongWriteFrames) {
      if (options.out_file && !sound.Write(converted.data(), converted.size() / 2)) {
        write_failed = true;
        break;
      }
      converted.clear();
    }
    if (seconds >= limit) break;
    progress.Show(std::min(seconds / std::max(expected, 1e-3), 1.0), seconds);
  }
  const bool interrupted = PlaySignals::StopRequested();
  if (!write_failed && !interrupted) progress.Show(1.0, seconds);
  progress.Finish();
  StopRowLog();
  if (!interrupted && !write_failed && !options.seconds && !ended && seconds >= limit) {
    if (player::GetLoopCount() > 0) {
      std::fprintf(stderr, "prismplay: stopped at the %.0f-second cap after %u of %u loops\n", kLongestSong,
                   player::GetLoopCount(), options.loops);
    } else {
      std::fprintf(stderr, "prismplay: the song did not loop within %.0f seconds; stopped there\n", kLongestSong);
    }
  }
  if (lost_rows) std::fprintf(stderr, "prismplay: some rows came too fast to be listed\n");
  if (!interrupted && !options.seconds && player::GetLoopCount() != 255 &&
      seconds - end.last_row_seconds() >= kRowlessSecondsEnd) {
    std::fprintf(stderr, "prismplay: no row started for %.0f seconds; the song ends there\n", kRowlessSecondsEnd);
  }

  int status = 0;
  if (options.out_file) {
    if (!write_failed) {
      resampler.Flush(converted);
      write_failed = !sound.Write(converted.data(), converted.size() / 2);
    }
    if (!write_failed && !sound.Commit()) write_failed = true;
    PlaySignals::RemoveOnAbandon({});
    if (write_failed) {
      std::fprintf(stderr, "prismplay: %s: %s; nothing was kept\n", out_name, sound.error().c_str());
      status = 1;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  if (options.out_file && !write_failed && !options.quiet) {
    std::fprintf(stderr, "prismplay: %.1f s of music in %.2f s (%.1f x real time)\n", seconds, wall,
                 wall > 0 ? seconds / wall : 0.0);
    PrintOutputPeak(stderr);
  }
  CloseModule();
  if (interrupted) {
    if (options.out_file && !write_failed) {
      std::fprintf(stderr, "prismplay: interrupted; %s holds the first %.1f s\n", out_name, seconds);
    }
    return 128 + PlaySignals::StopSignal();
  }
  return status;
}

}  // namespace prism::prismplay
