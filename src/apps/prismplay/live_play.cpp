/*
 * Plays the listed files one after another in real time, with a live terminal view. PlayLive walks
 * the list and keeps the index and direction; PlayFile handles one file and answers with the next
 * move, or with nothing when the file failed. Within PlayFile the song is measured first, then the
 * module is loaded, and a loop takes logged rows, tests for the end, redraws and handles one key
 * per turn. SongPosition turns running play time into a place in the measured song. The machine
 * exists only between OpenModule and CloseModule, so whatever drives its clock must stop before
 * the latter.
 */
#include "apps/prismplay/play_clock.h"
#include "apps/prismplay/live_play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "apps/prismplay/module_info.h"
#include "apps/prismplay/module_session.h"
#include "apps/prismplay/play_signals.h"
#include "apps/prismplay/row_log.h"
#include "apps/prismplay/screen_view.h"
#include "apps/prismplay/song_end.h"
#include "apps/prismplay/song_measure.h"
#include "apps/prismplay/terminal_keys.h"
#include "apps/prismplay/terminal_screen.h"
#include "platform/host/sdl/speaker_output.h"
#include "platform/wall_clock.h"
#include "player/instrument_records.h"
#include "player/player.h"

namespace prism::prismplay {

namespace {

// One press moves the master volume by this much, up or down.
constexpr std::uint16_t kVolumeStep = 4;
// The view is redrawn ten times a second: meters move smoothly enough, and
// the terminal costs next to nothing.
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
// Only a target: SeekTarget picks an order near it and the jump lands on that order's start, so
// the real distance differs.
constexpr double kSeekSeconds = 10.0;

// What PlayFile tells PlayLive to do next. A failed load is not among these; it is the empty
// optional.
enum class After { kNext, kPrevious, kQuit };

// Where in the song the music is: play time since the last jump, counted
// from where the jump landed in the measured song.
class SongPosition {
 public:
  // The lead-in counts as position zero: with a lead-in of 0.5 s, play time 2.5 s shows as 2.0 s.
  // The measure is held by reference and must outlive this object.
  explicit SongPosition(const SongMeasure& measure)
      : measure_(measure), base_play_(measure.lead_in_seconds) {}
  // Only notes the request. The position runs on from the old base until the first row of that
  // order is logged, because rows from before the jump may still arrive.
  void Jumped(std::uint16_t order) { pending_order_ = order; }
  // Playing forever, the song shows each pass from its restart again.
  void Looped(const LoggedRow& row) {
    // Treats the new pass as a jump to the order it restarts at. If the restart row is not row 0,
    // the jump stays pending until that order's row 0 comes.
    Jumped(row.order);
    RowStarted(row);
  }
  void RowStarted(const LoggedRow& row) {
    // A jump lands on row 0 of its order, so any other row belongs to the music before it and must
    // not move the base.
    if (pending_order_ < 0 || row.order != pending_order_ || row.row != 0) return;
    const double play = row.seconds();
    // The fallback for an order the measure never reached: keep the position shown so far. It must
    // be worked out before base_play_ changes, since Seconds depends on it.
    base_position_ = Seconds(play);
    for (const OrderStart& start : measure_.order_starts) {
      if (start.order == pending_order_) base_position_ = start.seconds;
    }
    // From here time counts from the landing: an order measured at 30.0 s whose first row starts
    // at play time 12.0 s gives 31.5 s at play time 13.5 s.
    base_play_ = play;
    pending_order_ = kNoJump;
  }
  // Clamped at zero because play time during the lead-in is still below base_play_.
  double Seconds(double play_now) const { return std::max(0.0, base_position_ + play_now - base_play_); }

 private:
  static constexpr int kNoJump = -1;
  // Owned by PlayFile's MeasureResult, which lives through the whole playing loop.
  const SongMeasure& measure_;
  // The order position a jump asked for, until its first row starts.
  int pending_order_ = kNoJump;
  double base_position_ = 0;
  double base_play_ = 0;
};

// Text written to stderr would spoil a drawn screen, so with one active the errors are held until
// Flush. The latest one is also kept for the view's notice line.
class Reporter {
 public:
  explicit Reporter(bool on_screen) : on_screen_(on_screen) {}
  void Error(const std::string& text) {
    const std::string line = "prismplay: " + text;
    if (on_screen_) {
      held_.push_back(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    last_ = text;
  }
  const std::string& last() const { return last_; }
  // After the screen is gone: what it showed, where it stays.
  void Flush() {
    for (const std::string& line : held_) std::fprintf(stderr, "%s\n", line.c_str());
    held_.clear();
  }

 private:
  bool on_screen_;
  std::vector<std::string> held_;
  std::string last_;
};

// One line per instrument, numbered from 1, with its non-empty sample names joined by " | ". The
// text is copied out of the records once per file, before playback starts.
std::vector<std::string> SongNames() {
  using namespace player;
  // Name fields may fill their whole size without a terminator, so both limits are tested. Bytes
  // outside printable ASCII become dots, which keeps control codes in a module from reaching the
  // terminal.
  auto name = [](const std::uint8_t* bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) {
      text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '.';
    }
    return text;
  };
  std::vector<std::string> names;
  for (std::uint16_t instrument = 0; instrument < GetInstrumentCount(); ++instrument) {
    char number[16];
    std::snprintf(number, sizeof number, "%3u ", instrument + 1);
    std::string line = number + name(GetInstrument(instrument), instrument_field::kNameBytes);
    for (std::uint16_t sample = 0; sample < GetInstrumentSampleCount(instrument); ++sample) {
      const std::string sample_name = name(GetSample(instrument, sample), sample_field::kNameBytes);
      if (!sample_name.empty()) line += " | " + sample_name;
    }
    names.push_back(line);
  }
  return names;
}

void FillLiveState(ScreenState& state, double position) {
  using namespace player;
  state.position = position;
  state.paused = IsPaused() != 0;
  state.order = GetOrder();
  state.song_length = GetSongLength();
  state.pattern = GetPattern();
  state.row = GetRow();
  state.speed = GetSpeed();
  state.tempo = GetTempo();
  state.volume = GetMasterVolume();
  for (std::size_t c = 0; c < state.channels.size(); ++c) {
    state.channels[c].level = GetChannelLevel(static_cast<std::uint16_t>(c));
    state.channels[c].muted = IsChannelMuted(static_cast<std::uint16_t>(c)) != 0;
  }
}

void ToggleMute(std::size_t channel) {
  const auto c = static_cast<std::uint16_t>(channel);
  player::SetChannelMute(c, player::IsChannelMuted(c) != 0 ? 0 : 1);
}

// Solo: the channel alone; solo again on a channel heard alone: all again.
void ToggleSolo(std::size_t channel, std::size_t channels) {
  // The channel is alone when it is heard and no other one is. With four channels, solo on 2 mutes
  // 0, 1 and 3; solo on 2 again finds it alone and unmutes all four. Mutes set before the first
  // solo are not restored.
  bool alone = player::IsChannelMuted(static_cast<std::uint16_t>(channel)) == 0;
  for (std::size_t c = 0; c < channels && alone; ++c) {
    if (c != channel && player::IsChannelMuted(static_cast<std::uint16_t>(c)) == 0) alone = false;
  }
  for (std::size_t c = 0; c < channels; ++c) {
    player::SetChannelMute(static_cast<std::uint16_t>(c), !alone && c != channel ? 1 : 0);
  }
}

// What outlives a single file: PlayFile borrows all of it by reference from PlayLive.
struct Session {
  const PlayOptions& options;
  TerminalKeys& keys;
  TerminalScreen& screen;
  Reporter& reporter;
  // Kept across files so that a missing sound device is reported once, not for each file.
  bool warned_silent = false;
};

// Plays one file to its end; nothing when it failed to load.
std::optional<After> PlayFile(Session& session, const std::string& file, std::size_t number, std::size_t count) {
  const PlayOptions& options = session.options;
  // A time limit from the options also caps the measuring, as nothing past it will be played.
  const MeasureResult measured = MeasureSong(file, options, options.seconds.value_or(kLongestSong));
  if (!measured.measure) {
    session.reporter.Error(file + ": " + measured.error);
    return std::nullopt;
  }
  const SongMeasure& measure = *measured.measure;

  host::SpeakerOutput speakers(host::kPlayerDeviceFrames);
  const bool sound = speakers.Open();
  if (!sound && !session.warned_silent) {
    session.reporter.Error("no sound device; playing silent at real-time pace");
    session.warned_silent = true;
  }
  // The clock has to match what will drive the machine: the audio clock when the device opened,
  // the wall clock otherwise. That is why the speakers are opened before the module.
  if (auto error = OpenModule(file, sound ? platform::ClockKind::kAudio : platform::ClockKind::kWall, CardUse::kCard,
                                UploadOf(options))) {
    session.reporter.Error(file + ": " + *error);
    return std::nullopt;
  }
  if (options.info && !session.screen.active() && !options.quiet) PrintModuleInfo(stdout, file, &measure, options.json);

  ScreenState state;
  state.file = file;
  state.file_number = number;
  state.file_count = count;
  state.type = ModuleTypeName(player::GetModuleType());
  state.tracker = ModuleTracker(file);
  state.title = ModuleTitle();
  // A requested play time replaces the measured length in the view.
  state.length = options.seconds.value_or(measure.seconds);
  // At most 32 channels, the same bound StartModule uses for its mutes.
  state.channels.resize(std::min<std::size_t>(player::GetChannelCount(), 32));
  state.names = SongNames();

  platform::Machine& machine = platform::TheMachine();
  // Logging starts before the music does, so the first row is not missed.
  StartRowLog();
  StartModule(options);
  // Optional so that it can be destroyed by hand below, while the machine still exists.
  std::optional<platform::WallClock> wall_clock;
  if (sound) {
    speakers.Start(machine);
  } else {
    wall_clock.emplace(machine);
  }

  // With a time limit the loop count is passed as 0, leaving the limit to decide the end.
  SongEnd end(options.seconds ? 0 : options.loops);
  SongPosition position(measure);
  std::uint8_t last_loop_count = 0;
  std::vector<LoggedRow> rows;
  std::optional<After> after;
  auto next_redraw = std::chrono::steady_clock::now();
  bool dirty = true;
  while (!after) {
    rows.clear();
    TakeLoggedRows(rows);
    // Several rows may have started since the last turn. They are handled in order, since a loop
    // or a landed jump changes how later times are read.
    for (const LoggedRow& row : rows) {
      // Only endless play goes back to the restart position. With a set number of loops the
      // position keeps growing over the passes.
      if (options.loops == 0 && !options.seconds && row.loop_count != last_loop_count) position.Looped(row);
      last_loop_count = row.loop_count;
      position.RowStarted(row);
      if (end.RowStarted(row.seconds(), row.loop_count)) after = After::kNext;
    }
    const double play_now = PlaySeconds();
    if (options.seconds && play_now >= *options.seconds) after = After::kNext;
    // A paused song makes no progress either, so the stopped test is skipped during a pause.
    if (!options.seconds && player::IsPaused() == 0 && end.Stopped(play_now, player::GetLoopCount())) {
      after = After::kNext;
    }
    // Tested last so that a stop signal wins over a song that ended in the same turn.
    if (PlaySignals::StopRequested()) after = After::kQuit;
    if (after) break;

    // A changed terminal size is measured before the next layout, which asks the screen for its
    // width and height.
    if (PlaySignals::TakeResize()) {
      session.screen.Measure();
      dirty = true;
    }
    const auto now = std::chrono::steady_clock::now();
    // A key or a resize redraws at once instead of waiting out the period.
    if (dirty || now >= next_redraw) {
      if (session.screen.active()) {
        state.notice = session.reporter.last();
        FillLiveState(state, position.Seconds(play_now));
        session.screen.Draw(LayOutScreen(state, session.screen.width(), session.screen.height()));
      }
      // Without a screen the loop still wakes at this pace, for the keys
      // and the end of the song, and no faster.
      next_redraw = now + kRedrawPeriod;
      dirty = false;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_redraw - now).count();
    // The key wait also paces the loop. With 37 ms left it waits up to 37 ms; less than a
    // millisecond left is cut to 0 and raised to 1, so the loop does not spin.
    const auto press = session.keys.Next(static_cast<int>(std::clamp<long long>(wait, 1, 100)));
    if (!press) continue;
    dirty = true;
    const std::size_t channels = state.channels.size();
    using player::GetOrder;
    switch (press->key) {
      case PlayKey::kPause: player::TogglePause(); break;
      case PlayKey::kPreviousOrder: {
        // At order 0 this jumps to 0 again, which restarts the song rather than wrapping below
        // zero.
        const auto order = static_cast<std::uint16_t>(GetOrder() == 0 ? 0 : GetOrder() - 1);
        player::JumpToOrder(order);
        position.Jumped(order);
        break;
      }
      case PlayKey::kNextOrder: {
        const auto order = static_cast<std::uint16_t>(GetOrder() + 1);
        // On the last order the key does nothing.
        if (order < player::GetSongLength()) {
          player::JumpToOrder(order);
          position.Jumped(order);
        }
        break;
      }
      case PlayKey::kSeekBack:
      case PlayKey::kSeekForward: {
        // Play time is read afresh, as the key wait may have used up to 100 ms since play_now was
        // taken.
        const double here = position.Seconds(PlaySeconds());
        const double target = here + (press->key == PlayKey::kSeekForward ? kSeekSeconds : -kSeekSeconds);
        if (const auto order = SeekTarget(measure, here, target)) {
          player::JumpToOrder(*order);
          position.Jumped(*order);
        }
        break;
      }
      case PlayKey::kNextFile: after = After::kNext; break;
      case PlayKey::kPreviousFile: after = After::kPrevious; break;
      case PlayKey::kCursorUp:
        // Adding channels before subtracting keeps the unsigned value from wrapping: with 8
        // channels, cursor 0 goes to 7.
        if (channels > 0) state.cursor = (state.cursor + channels - 1) % channels;
        break;
      case PlayKey::kCursorDown:
        if (channels > 0) state.cursor = (state.cursor + 1) % channels;
        break;
      case PlayKey::kMuteCursor:
        if (channels > 0) ToggleMute(state.cursor);
        break;
      case PlayKey::kSoloCursor:
        if (channels > 0) ToggleSolo(state.cursor, channels);
        break;
      case PlayKey::kMute:
        // A key for a channel the song does not have is ignored.
        if (static_cast<std::size_t>(press->channel) < channels) ToggleMute(static_cast<std::size_t>(press->channel));
        break;
      case PlayKey::kInfo: state.show_names = !state.show_names; break;
      case PlayKey::kLouder:
        player::SetMasterVolume(static_cast<std::uint16_t>(player::GetMasterVolume() + kVolumeStep));
        break;
      case PlayKey::kQuieter:
        // Volumes of 4 and below go straight to 0; subtracting from 3, say, would wrap to a huge
        // unsigned value.
        player::SetMasterVolume(player::GetMasterVolume() > kVolumeStep
                                    ? static_cast<std::uint16_t>(player::GetMasterVolume() - kVolumeStep)
                                    : 0);
        break;
      case PlayKey::kQuit: after = After::kQuit; break;
    }
  }
  // Read while the machine is still there, for the summary printed after it is gone.
  const double played = position.Seconds(PlaySeconds());
  StopRowLog();
  // The clock stops before the machine goes.
  player::StopPlayback();
  speakers.Close();
  wall_clock.reset();
  CloseModule();
  if (!session.screen.active() && !options.quiet) {
    // Works from the copies in state, so it can run after CloseModule.
    std::printf("%s\n", SummaryLine(state, played).c_str());
    std::fflush(stdout);
  }
  return after;
}

}  // namespace

int PlayLive(const PlayOptions& options) {
  std::vector<std::string> list = options.files;
  // Shuffled once: with --repeat every round plays in the same order.
  if (options.shuffle) std::shuffle(list.begin(), list.end(), std::mt19937(std::random_device{}()));

  PlaySignals signals;
  TerminalKeys keys;
  bool any_failed = false;
  {
    // Optional so that the screen can be closed before the held errors are flushed.
    std::optional<TerminalScreen> screen_storage;
    screen_storage.emplace(!options.quiet);
    TerminalScreen& screen = *screen_storage;
    Reporter reporter(screen.active());
    Session session{options, keys, screen, reporter};
    std::size_t index = 0;
    int direction = 1;
    // Files that failed in a row: when every file of the list has, even
    // --repeat stops.
    std::size_t failed_in_a_row = 0;
    while (index < list.size()) {
      const std::optional<After> after = PlayFile(session, list[index], index + 1, list.size());
      if (!after) {
        any_failed = true;
        // Counts failures without a success between them, so one playable file is enough to keep
        // --repeat going.
        if (++failed_in_a_row >= list.size()) break;
      } else {
        failed_in_a_row = 0;
        if (*after == After::kQuit) break;
        // Kept when a file fails: going back from the third file past a broken second one leads to
        // the first.
        direction = *after == After::kPrevious ? -1 : 1;
      }
      if (direction < 0) {
        // Before the first file: the first again, or with --repeat the last.
        if (index > 0) {
          --index;
        } else if (options.repeat) {
          index = list.size() - 1;
        }
      } else {
        ++index;
        // Without --repeat, index now equals the list size and the loop ends.
        if (index == list.size() && options.repeat) index = 0;
      }
    }
    // The terminal must be back to normal first, or the flushed errors would go to the screen
    // being torn down.
    screen_storage.reset();
    reporter.Flush();
  }
  // A signal outranks failed files: an interrupt, signal 2, gives 130.
  if (PlaySignals::StopRequested()) return 128 + PlaySignals::StopSignal();
  return any_failed ? 1 : 0;
}

}  // namespace prism::prismplay
