// RunInBrowser and the page's clocks. Everything runs on the page's one
// thread: the program until it waits, then the browser, whose audio
// requests, key events and timers call back into the machine until the wait
// is over. The machine lock is never held across a wait (the machine checks),
// so a callback never meets the program half way through a cli section.

#include "platform/host/web/browser_host.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/host/dom_key_codes.h"
#include "platform/host/scan_codes.h"
#include "platform/host/web/browser_audio.h"
#include "platform/host/web/browser_screen.h"

namespace prism::host {

namespace {

constexpr std::uint16_t kUsageF11 = 0x44;
// Timers shorter than this are not kept by browsers once they nest (they
// wait at least 4 ms); shorter waits yield through a message instead.
constexpr double kShortestTimerMs = 4.0;
// A show this many refreshes behind the estimate has stalled (a tab in the
// background, a long frame): its frames start again from the estimate.
constexpr platform::Ticks kResyncRefreshes = 4;
// The wall clock of a page without sound moves machine time on this often.
constexpr double kWallClockStepMs = 5.0;

// The clock of the page: its sound, or without one the wall time since it
// started.
class PageClock {
 public:
  bool Open() {
    sound_ = audio_.Open();
    return sound_;
  }

  void Start(platform::Machine& machine) {
    machine_ = &machine;
    if (sound_) {
      audio_.Start(machine);
    } else {
      wall_start_ms_ = emscripten_get_now();
      wall_start_ticks_ = machine.Now();
    }
  }

  void Stop() {
    audio_.Close();
    machine_ = nullptr;
  }

  bool sound() const { return sound_; }
  platform::Machine* machine() const { return machine_; }
  const BrowserAudio& audio() const { return audio_; }

  // The machine time the show should see now. Without sound the wall clock
  // is the machine's clock, so it is moved on here.
  platform::Ticks Now() {
    if (machine_ == nullptr) return 0;
    if (sound_) return audio_.EstimatedNow();
    const double elapsed_ms = emscripten_get_now() - wall_start_ms_;
    const auto target = wall_start_ticks_ + static_cast<platform::Ticks>(elapsed_ms * platform::kPitInputHz / 1000.0);
    if (target > machine_->Now()) machine_->AdvanceTo(target);
    return machine_->Now();
  }

 private:
  BrowserAudio audio_;
  platform::Machine* machine_ = nullptr;
  bool sound_ = false;
  double wall_start_ms_ = 0;
  platform::Ticks wall_start_ticks_ = 0;
};

PageClock* g_clock = nullptr;
BrowserScreen* g_screen = nullptr;
int g_wall_interval = 0;

// The refresh the last wait let a frame leave at.
platform::Ticks g_last_release = 0;

void WaitUntil(platform::Ticks target) {
  // Frames leave one per refresh of the estimated machine time: the machine
  // asks for the refresh after its own time, which moves on in whole sound
  // blocks and runs ahead of the estimate, so the refresh after the last
  // one released is taken instead, unless the show fell behind by more
  // than a few refreshes (a stall), when it starts again from the estimate.
  if (g_clock != nullptr && g_clock->machine() != nullptr) {
    const platform::Machine& machine = *g_clock->machine();
    const platform::Ticks estimate = g_clock->Now();
    const platform::Ticks refresh = platform::kPitInputHz / std::max<std::uint32_t>(machine.settings().fps, 1);
    if (g_last_release != 0 && g_last_release + kResyncRefreshes * refresh > estimate) {
      target = machine.NextRefreshAfter(g_last_release);
    } else {
      target = std::min(target, machine.NextRefreshAfter(estimate));
    }
  }
  g_last_release = target;
  while (g_clock != nullptr && g_clock->machine() != nullptr && !g_clock->machine()->stop_requested()) {
    const platform::Ticks now = g_clock->Now();
    if (now >= target) {
      if (g_screen != nullptr) g_screen->NoteWaitEnd(emscripten_get_now());
      return;
    }
    const double ms = static_cast<double>(target - now) * 1000.0 / platform::kPitInputHz;
    // A timer for the bulk of the wait, messages for the last few ms, so
    // that frames leave within a millisecond of their time.
    SleepInBrowser(ms > kShortestTimerMs + 1 ? ms - 1 : 0);
  }
}

void YieldOnce() {
  // An idle wait ends at the next interrupt, which comes with the next sound
  // request (or the next step of the wall clock): a short sleep is enough.
  // Idle waits and text holds are where a text screen is on show.
  if (g_clock != nullptr && !g_clock->sound()) g_clock->Now();
  if (g_screen != nullptr && g_clock != nullptr && g_clock->machine() != nullptr) {
    g_screen->ShowTextScreen(*g_clock->machine(), false);
  }
  SleepInBrowser(kShortestTimerMs);
}

// The characters of the text screen, a line each without trailing blanks.
std::string TextScreenCharacters(platform::Machine& machine) {
  constexpr int kColumns = 80;
  constexpr int kRows = 25;
  std::string screen;
  platform::MachineLock lock(machine);
  const platform::Vga& video = machine.Video();
  if (video.graphics()) return screen;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int column = 0; column < kColumns; ++column) {
      // Cells wrap at the end of the plane as the scan-out's do.
      const auto cell = static_cast<std::uint16_t>(video.StartAddress() + row * kColumns + column);
      const std::uint8_t character = video.ReadText8(static_cast<std::uint16_t>(cell * 2));
      line.push_back(static_cast<char>(character == 0 ? ' ' : character));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    screen += platform::Cp437ToUtf8(line) + "\n";
  }
  return screen;
}

void SendKey(PcKey key, bool released) {
  if (g_clock == nullptr || g_clock->machine() == nullptr) return;
  std::array<std::uint8_t, 2> bytes;
  const int n = PcKeyBytes(key, released, bytes);
  for (int i = 0; i < n; ++i) g_clock->machine()->PressKey(bytes[static_cast<std::size_t>(i)]);
}

EM_JS(void, PrismWebToggleFullScreen, (), {
  if (Module.toggleFullScreen) Module.toggleFullScreen();
});

EM_JS(void, PrismWebProgramEnded, (int exit_code), {
  if (Module.onProgramEnd) Module.onProgramEnd(exit_code);
});

// Keys held for the page (F11) do not reach the machine, their release
// neither.
std::set<std::uint16_t> g_held_by_page;

EM_BOOL OnKey(int event_type, const EmscriptenKeyboardEvent* event, void*) {
  const std::uint16_t usage = UsbUsageForDomCode(event->code);
  if (usage == 0) return EM_FALSE;
  const bool down = event_type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (usage == kUsageF11) {
    if (down && !event->repeat) PrismWebToggleFullScreen();
    if (down) g_held_by_page.insert(usage);
    return EM_TRUE;
  }
  if (!down && g_held_by_page.erase(usage) != 0) return EM_TRUE;
  // Held keys repeat as make codes, as a PC keyboard's typematic does.
  SendKey(PcKeyForUsbUsage(usage), !down);
  // The page does nothing else with the keys the show gets (no scrolling on
  // Space or the arrows).
  return EM_TRUE;
}

void ListenToKeys(bool on) {
  const char* target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(target, nullptr, EM_TRUE, on ? &OnKey : nullptr);
  emscripten_set_keyup_callback(target, nullptr, EM_TRUE, on ? &OnKey : nullptr);
}

void WallClockStep(void*) {
  if (g_clock != nullptr) g_clock->Now();
}

float MedianOf(std::vector<float> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

std::unique_ptr<PageClock> g_owned_clock;
// What the page measured when the last program ended, and its text screen
// then.
std::string g_last_stats;
std::string g_last_text_screen;

}  // namespace

// Asyncify unwinds the program here and rewinds it when the browser calls
// wake. Timers longer than the browser's shortest; a message otherwise.
EM_JS(void, PrismWebSleep, (double ms), {
  Asyncify.handleSleep(function(wake) {
    if (ms >= 4) {
      setTimeout(wake, ms);
      return;
    }
    if (!Module.prismYield) {
      const channel = new MessageChannel();
      Module.prismYield = {channel: channel, wake: null};
      channel.port1.onmessage = function() {
        const pending = Module.prismYield.wake;
        Module.prismYield.wake = null;
        if (pending) pending();
      };
    }
    Module.prismYield.wake = wake;
    Module.prismYield.channel.port2.postMessage(0);
  });
});

void SleepInBrowser(double ms) { PrismWebSleep(ms < kShortestTimerMs ? 0 : ms); }

namespace {

bool OpenPageClock() {
  StopBrowserClock();
  g_owned_clock = std::make_unique<PageClock>();
  g_clock = g_owned_clock.get();
  return g_clock->Open();
}

}  // namespace

bool StartBrowserClock(platform::Machine& machine) {
  const bool sound = OpenPageClock();
  g_clock->Start(machine);
  if (!sound) g_wall_interval = static_cast<int>(emscripten_set_interval(&WallClockStep, kWallClockStepMs, nullptr));
  return sound;
}

void StopBrowserClock() {
  if (g_wall_interval != 0) emscripten_clear_interval(g_wall_interval);
  g_wall_interval = 0;
  if (g_clock != nullptr) g_clock->Stop();
  g_clock = nullptr;
  g_owned_clock.reset();
}

int RunInBrowser(platform::MachineSettings settings, const BrowserOptions& options,
                 const std::function<void()>& program) {
  settings.fps = options.fps;
  settings.host_wait_until = &WaitUntil;
  settings.host_yield = &YieldOnce;
  // DOS's text goes to the page's console; the text screen shows it too.
  // The program may calculate for seconds between its lines (the opening
  // squares), so a text screen that changed is shown at once and the
  // browser gets a turn to paint it.
  settings.console = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (g_screen == nullptr || g_clock == nullptr || g_clock->machine() == nullptr) return;
    if (platform::MachineLock::HeldByThisThread()) return;
    if (g_screen->ShowTextScreen(*g_clock->machine(), false)) SleepInBrowser(0);
  };
  // The clock kind is known at boot: the page's audio context says whether
  // there is sound before the machine exists. The program's own waits move
  // the wall clock on, so no timer is needed for it.
  const bool sound = OpenPageClock();
  if (!sound) std::fprintf(stderr, "prism: no sound in this browser, the show plays silent\n");
  settings.clock = sound ? platform::ClockKind::kAudio : platform::ClockKind::kWall;
  BrowserScreen screen(options.raw_lines);
  platform::Machine& machine = platform::BootMachine(std::move(settings));
  machine.SetDisplaySink(&screen);
  g_screen = &screen;
  g_clock->Start(machine);
  g_last_release = 0;
  ListenToKeys(true);
  g_last_text_screen.clear();
  const int exit_code = platform::RunProgram(program);
  // The last text screen ("ZAP!") stays in view as in the window; the
  // canvas keeps it once the machine is gone.
  machine.HoldClosingScreen();
  screen.ShowTextScreen(machine, true);
  g_last_text_screen = TextScreenCharacters(machine);
  ListenToKeys(false);
  g_held_by_page.clear();
  g_last_stats = BrowserStatsJson();
  if (const auto at = g_last_stats.find("\"running\":true"); at != std::string::npos) {
    g_last_stats.replace(at, 14, "\"running\":false");
  }
  // The clock stops before the machine goes.
  StopBrowserClock();
  machine.SetDisplaySink(nullptr);
  g_screen = nullptr;
  platform::ShutDownMachine();
  PrismWebProgramEnded(exit_code);
  return exit_code;
}

std::string BrowserStatsJson() {
  char text[640];
  const platform::Machine* machine = g_clock != nullptr ? g_clock->machine() : nullptr;
  if (machine == nullptr && !g_last_stats.empty()) return g_last_stats;
  const double seconds = machine != nullptr ? static_cast<double>(machine->Now()) / platform::kPitInputHz : 0;
  std::uint64_t frames = 0, late_frames = 0;
  float median_gap = 0, max_gap = 0, median_work = 0, max_work = 0, median_present = 0;
  std::uint64_t slow_frames = 0;
  if (g_screen != nullptr) {
    const FrameCounters& counters = g_screen->counters();
    frames = counters.frames;
    median_gap = MedianOf(counters.gaps_ms);
    median_work = MedianOf(counters.work_ms);
    median_present = MedianOf(counters.present_ms);
    for (const float work : counters.work_ms) {
      max_work = std::max(max_work, work);
      // Work longer than a refresh: that frame cannot leave on time.
      if (work > 1000.0f / platform::kRefreshHz) ++slow_frames;
    }
    for (const float gap : counters.gaps_ms) {
      max_gap = std::max(max_gap, gap);
      // A gap of more than one and a half refreshes: a refresh without a
      // new frame where the show drew one for it.
      if (gap > 1500.0f / platform::kRefreshHz) ++late_frames;
    }
  }
  AudioCounters audio;
  bool sound = false;
  std::uint32_t rate = 0;
  if (g_clock != nullptr) {
    audio = g_clock->audio().counters();
    sound = g_clock->sound();
    rate = g_clock->audio().rate_hz();
  }
  std::snprintf(text, sizeof text,
                "{\"running\":%s,\"sound\":%s,\"audio_rate_hz\":%u,\"machine_seconds\":%.3f,"
                "\"mode\":%d,\"frames\":%llu,\"median_gap_ms\":%.3f,\"max_gap_ms\":%.3f,\"long_gaps\":%llu,"
                "\"median_frame_work_ms\":%.3f,\"max_frame_work_ms\":%.3f,\"slow_frames\":%llu,\"median_present_ms\":%.3f,"
                "\"audio_blocks\":%llu,\"late_blocks\":%llu,\"dry_blocks\":%llu}",
                machine != nullptr ? "true" : "false", sound ? "true" : "false", rate, seconds,
                g_screen != nullptr ? g_screen->mode() : -1, static_cast<unsigned long long>(frames), median_gap,
                max_gap, static_cast<unsigned long long>(late_frames), median_work, max_work, static_cast<unsigned long long>(slow_frames), median_present,
                static_cast<unsigned long long>(audio.callbacks), static_cast<unsigned long long>(audio.late_callbacks),
                static_cast<unsigned long long>(audio.dry_callbacks));
  return text;
}

}  // namespace prism::host

// For the page and its tests: the characters of the text screen now, or
// when the last program ended; empty in graphics mode.
extern "C" EMSCRIPTEN_KEEPALIVE const char* PrismWebTextScreen() {
  static std::string text;
  prism::platform::Machine* running = prism::host::g_clock != nullptr ? prism::host::g_clock->machine() : nullptr;
  text = running != nullptr ? prism::host::TextScreenCharacters(*running) : prism::host::g_last_text_screen;
  return text.c_str();
}

// For the page: what it measured, as BrowserStatsJson.
extern "C" EMSCRIPTEN_KEEPALIVE const char* PrismWebStats() {
  static std::string text;
  text = prism::host::BrowserStatsJson();
  return text.c_str();
}
