#include "apps/prismplay/live_play.h"

#include <csignal>
#include <cstdio>
#include <optional>

#include "apps/prismplay/module_info.h"
#include "apps/prismplay/module_session.h"
#include "apps/prismplay/status_line.h"
#include "apps/prismplay/terminal_keys.h"
#include "platform/host/sdl/speaker_output.h"
#include "platform/wall_clock.h"
#include "player/player.h"

namespace prism::prismplay {

namespace {

volatile std::sig_atomic_t interrupted = 0;
void OnSignal(int) { interrupted = 1; }

constexpr std::uint16_t kVolumeStep = 4;

void Act(const KeyPress& press, bool& quit) {
  using namespace player;
  switch (press.key) {
    case PlayKey::kPause: TogglePause(); break;
    case PlayKey::kPreviousOrder: JumpToOrder(GetOrder() == 0 ? 0 : static_cast<std::uint16_t>(GetOrder() - 1)); break;
    case PlayKey::kNextOrder: JumpToOrder(static_cast<std::uint16_t>(GetOrder() + 1)); break;
    case PlayKey::kMute: {
      const auto channel = static_cast<std::uint16_t>(press.channel);
      SetChannelMute(channel, IsChannelMuted(channel) != 0 ? 0 : 1);
      break;
    }
    case PlayKey::kLouder: SetMasterVolume(static_cast<std::uint16_t>(GetMasterVolume() + kVolumeStep)); break;
    case PlayKey::kQuieter:
      SetMasterVolume(GetMasterVolume() > kVolumeStep ? static_cast<std::uint16_t>(GetMasterVolume() - kVolumeStep) : 0);
      break;
    case PlayKey::kQuit: quit = true; break;
  }
}

}  // namespace

int PlayLive(const PlayOptions& options) {
  host::SpeakerOutput speakers;
  const bool sound = speakers.Open();
  if (!sound) std::fprintf(stderr, "prismplay: no sound device; playing silent at real-time pace\n");
  if (auto error = OpenModule(options, sound ? platform::ClockKind::kAudio : platform::ClockKind::kWall)) {
    std::fprintf(stderr, "prismplay: %s: %s\n", options.file.c_str(), error->c_str());
    return 1;
  }
  if (options.info) PrintModuleInfo(stdout);
  platform::Machine& machine = platform::TheMachine();
  StartModule(options);
  std::optional<platform::WallClock> wall_clock;
  if (sound) {
    speakers.Start(machine);
  } else {
    wall_clock.emplace(machine);
  }

  std::signal(SIGINT, &OnSignal);
  std::signal(SIGTERM, &OnSignal);
  {
    TerminalKeys keys;
    bool quit = false;
    while (!quit && interrupted == 0) {
      if (options.seconds && player::GetPlaySeconds() >= *options.seconds) break;
      if (player::GetLoopCount() >= options.loops && !options.seconds && !keys.interactive()) break;
      if (auto press = keys.Next(50)) Act(*press, quit);
      std::fprintf(stderr, "\r%s\x1b[K", StatusLine().c_str());
      std::fflush(stderr);
    }
    std::fprintf(stderr, "\n");
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);

  // The clock stops before the machine goes.
  player::StopPlayback();
  speakers.Close();
  wall_clock.reset();
  CloseModule();
  return 0;
}

}  // namespace prism::prismplay
