// RunInWindow and DisplayAvailable: the SDL host. The main thread runs the
// event loop and shows frames; the program runs on a foreground thread; the
// audio device's thread (or, without one, the wall clock's) drives machine
// time.


#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/host/hosts.h"
#include "platform/host/output_target.h"
#include "platform/host/present_stats.h"
#include "platform/host/scan_codes.h"
#include "platform/host/stop_signals.h"
#include "platform/host/sdl/sdl_library.h"
#include "platform/host/sdl/show_window.h"
#include "platform/host/sdl/speaker_output.h"
#include "platform/host/sdl/window_sink.h"
#include "platform/machine.h"
#include "platform/wall_clock.h"

namespace prism::host {

namespace {

// SDL's scancodes are USB HID usages; the scan code table is keyed by them.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_RGUI == 0xE7);

// A sound device that has not asked for sound for this long has stopped:
// the wall clock takes over.
constexpr std::chrono::milliseconds kSilentDeviceLimit{250};
// Escape from closing the window is held this long, so that a program that
// looks at its key table only now and then sees it down.
constexpr Uint32 kEscapeHoldMs = 150;

class SdlSession {
 public:
  SdlSession() : ok_(Sdl().SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
  ~SdlSession() { Sdl().SDL_Quit(); }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SendKey(PcKey key, bool released) {
  std::array<std::uint8_t, 2> bytes;
  const int n = PcKeyBytes(key, released, bytes);
  for (int i = 0; i < n; ++i) platform::TheMachine().PressKey(bytes[static_cast<std::size_t>(i)]);
}

// The main thread's work while the program runs.
class EventLoop {
 public:
  EventLoop(WindowSink& sink, ShowWindow& window, const std::atomic<bool>& program_done,
            std::function<void()> watch_clock, std::function<void(bool)> set_paused)
      : sink_(sink),
        window_(window),
        program_done_(program_done),
        watch_clock_(std::move(watch_clock)),
        set_paused_(std::move(set_paused)) {}

  void Run() {
    // The window shows the opening text screen too.
    OpenWindow();
    while (!program_done_.load()) {
      SDL_Event event;
      if (Sdl().SDL_WaitEventTimeout(&event, 20)) {
        Handle(event);
        while (Sdl().SDL_PollEvent(&event)) Handle(event);
      }
      sink_.Woken();
      std::uint8_t mode;
      if (sink_.TakeModeChange(mode)) ChangeMode(mode);
      if (window_.is_open()) Show();
      if (StopSignals::TakeRequest()) Stop();
      watch_clock_();
      if (escape_release_at_ != 0 && SDL_TICKS_PASSED(Sdl().SDL_GetTicks(), escape_release_at_)) {
        SendKey(PcKeyForUsbUsage(SDL_SCANCODE_ESCAPE), true);
        escape_release_at_ = 0;
      }
    }
  }

  bool window_failed() const { return window_failed_; }
  const PresentStats& stats() const { return stats_; }

 private:
  void Show() {
    if (sink_.text_mode()) {
      // Text mode has no flips: the screen is scanned as it is now.
      if (sink_.ScanTextScreen() || redraw_) window_.Present(sink_.Current());
      redraw_ = false;
      return;
    }
    // A frame handed over ahead of its time is blended now, so that at its
    // time only the present is left to do. The staged frame goes first: the
    // next one may already be waiting behind it.
    bool shown = ShowStagedIfReleased();
    if (sink_.TakeNewestFrame()) {
      window_.Prepare(sink_.Staged());
      shown = ShowStagedIfReleased() || shown;
    }
    if (!shown && redraw_) window_.Present(sink_.Current());
    redraw_ = false;
  }

  bool ShowStagedIfReleased() {
    if (!sink_.TakeStagedIfReleased()) return false;
    window_.ShowPrepared();
    stats_.Presented(sink_.current_due_ns(), SteadyNowNs());
    return true;
  }

  void ChangeMode(std::uint8_t mode) {
    (void)mode;
    redraw_ = true;
  }

  void OpenWindow() {
    std::string error;
    if (!window_.Open(error)) {
      std::fprintf(stderr, "prism: cannot open the window: %s\n", error.c_str());
      window_failed_ = true;
      // Nothing can be shown: ask the program to leave.
      Stop();
    }
    redraw_ = true;
  }

  // A host stop: the program is asked to leave as a user would, and no
  // wait of the machine holds it up on its way out.
  void Stop() {
    // A paused machine would never reach the program's exit.
    if (paused_) TogglePause();
    platform::TheMachine().RequestStop();
    PressEscape();
  }

  void TogglePause() {
    paused_ = !paused_;
    set_paused_(paused_);
    std::fprintf(stderr, paused_ ? "prism: paused (P or Pause resumes)\n" : "prism: resumed\n");
  }

  // F12: the picture on screen, blended as shown, as the first free
  // prism-shot-NNNN.png of the working folder; never over a file.
  void SavePicture() {
    for (int n = 1; n <= 9999; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "prism-shot-%04d.png", n);
      if (CheckOutputTarget(name, {})) continue;
      std::string error;
      auto output = PendingOutput::Begin(name, false, error);
      if (output && window_.SavePicture(sink_.Current(), output->path(), error) && output->Commit(error)) {
        std::fprintf(stderr, "prism: saved the picture as %s\n", name);
      } else {
        std::fprintf(stderr, "prism: %s\n", error.c_str());
      }
      return;
    }
    std::fprintf(stderr, "prism: cannot save the picture: prism-shot-0001.png to prism-shot-9999.png all exist\n");
  }

  void PressEscape() {
    if (escape_release_at_ != 0) return;
    SendKey(PcKeyForUsbUsage(SDL_SCANCODE_ESCAPE), false);
    escape_release_at_ = Sdl().SDL_GetTicks() + kEscapeHoldMs;
    if (escape_release_at_ == 0) escape_release_at_ = 1;
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        Stop();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Stop();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          redraw_ = true;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        Key(event.key);
        break;
      default:
        break;
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool down = key.type == SDL_KEYDOWN;
    // P and Pause pause the machine, F12 saves the picture: keys of the
    // window, never the program's.
    if (down && (code == SDL_SCANCODE_P || code == SDL_SCANCODE_PAUSE || code == SDL_SCANCODE_F12)) {
      if (!key.repeat) code == SDL_SCANCODE_F12 ? SavePicture() : TogglePause();
      held_by_window_.insert(code);
      return;
    }
    // F11 and Alt+Enter belong to the window; their releases too.
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (down && (code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0))) {
      if (!key.repeat) window_.ToggleFullScreen();
      held_by_window_.insert(code);
      return;
    }
    if (!down && held_by_window_.erase(code) != 0) return;
    // Held keys repeat as make codes, as a PC keyboard's typematic does.
    SendKey(PcKeyForUsbUsage(static_cast<std::uint16_t>(code)), !down);
  }

  WindowSink& sink_;
  ShowWindow& window_;
  const std::atomic<bool>& program_done_;
  std::function<void()> watch_clock_;
  std::function<void(bool)> set_paused_;
  bool paused_ = false;
  std::set<SDL_Scancode> held_by_window_;
  Uint32 escape_release_at_ = 0;
  bool redraw_ = false;
  bool window_failed_ = false;
  PresentStats stats_;
};

}  // namespace

bool DisplayAvailable() {
  // Without a display named, probing for one only makes the display
  // libraries complain on standard error.
  const bool requested = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!requested && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
  if (!OpenSdl()) return false;
  Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (Sdl().SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  // Without a real display SDL falls back to drivers that draw into memory;
  // nobody would see that window. Asked for by name, they are taken.
  const std::string driver = Sdl().SDL_GetCurrentVideoDriver() != nullptr ? Sdl().SDL_GetCurrentVideoDriver() : "";
  const bool usable = requested || (driver != "offscreen" && driver != "dummy");
  // A usable display stays connected for the window that follows (its own
  // SDL_Init only counts up): connecting twice cost tens of milliseconds
  // before the first picture.
  if (!usable) Sdl().SDL_Quit();
  return usable;
}

int RunInWindow(platform::MachineSettings settings, const WindowOptions& options,
                const std::function<void()>& program) {
  if (!OpenSdl()) {
    std::fprintf(stderr, "prism: cannot use the display without SDL2\n");
    return kHostErrorExitCode;
  }
  // The stop signals are the host's: SDL would turn them into a quit event
  // the show never sees.
  Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  StopSignals stop_signals;
  SdlSession sdl;
  if (!sdl.ok()) {
    std::fprintf(stderr, "prism: cannot use the display: %s\n", Sdl().SDL_GetError());
    return kHostErrorExitCode;
  }
  const Uint32 wake_event = Sdl().SDL_RegisterEvents(1);
  if (wake_event == static_cast<Uint32>(-1)) {
    std::fprintf(stderr, "prism: cannot use the display: %s\n", Sdl().SDL_GetError());
    return kHostErrorExitCode;
  }

  SpeakerOutput speakers;
  const bool sound = speakers.Open();
  if (!sound) std::fprintf(stderr, "prism: no sound device, the show plays silent\n");
  settings.clock = sound ? platform::ClockKind::kAudio : platform::ClockKind::kWall;
  settings.fps = options.fps;

  WindowSink sink(wake_event);
  ShowWindow window(options.raw_lines);
  platform::Machine& machine = platform::BootMachine(std::move(settings));
  machine.SetDisplaySink(&sink);
  std::optional<platform::WallClock> wall_clock;
  if (sound) {
    speakers.Start(machine);
  } else {
    wall_clock.emplace(machine);
  }

  std::atomic<bool> program_done{false};
  int exit_code = 0;
  std::thread foreground([&] {
    exit_code = platform::RunProgram(program);
    platform::TheMachine().HoldClosingScreen();
    program_done.store(true);
    SDL_Event event{};
    event.type = wake_event;
    Sdl().SDL_PushEvent(&event);
  });
  bool loop_paused = false;
  const auto watch_clock = [&] {
    if (!sound || !speakers.SilentFor(kSilentDeviceLimit)) return;
    std::fprintf(stderr, "prism: the sound device stopped; the show goes on by the wall clock, silent\n");
    speakers.Detach();
    machine.EndAudioClock();
    wall_clock.emplace(machine);
    wall_clock->SetPaused(loop_paused);
  };
  const auto set_paused = [&](bool paused) {
    loop_paused = paused;
    speakers.SetPaused(paused);
    if (wall_clock) wall_clock->SetPaused(paused);
  };
  EventLoop loop(sink, window, program_done, watch_clock, set_paused);
  loop.Run();
  foreground.join();

  // The clock stops before the machine goes, the window last.
  speakers.Close();
  wall_clock.reset();
  machine.SetDisplaySink(nullptr);
  platform::ShutDownMachine();
  window.Close();
  if (options.show_stats) std::fprintf(stderr, "%s\n", loop.stats().Summary(speakers.underruns()).c_str());
  if (loop.window_failed()) return kHostErrorExitCode;
  // A run ended by a signal says so, as a shell expects: 128 + its number.
  if (const int signal_number = StopSignals::FirstSignal()) return 128 + signal_number;
  return exit_code;
}

}  // namespace prism::host
