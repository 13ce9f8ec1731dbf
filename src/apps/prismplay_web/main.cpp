// prismplay in a web page: the page writes the chosen module into the
// in-memory file system and calls these functions; the page's sound drives
// the machine while the module plays. main() only waits for the page.

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/web/browser_host.h"
#include "player/player.h"

namespace {

bool g_open = false;
// The song's length in seconds up to its first loop; 0 when not known.
unsigned g_total_seconds = 0;
std::string g_message;
std::string g_status;

// A song longer than this is taken to play forever (a module that never
// loops back, or one that speed 0 froze).
constexpr unsigned kLongestSongSeconds = 60 * 60;

// The time up to the first loop, on a machine of its own in virtual time
// without a card: the ticks alone set the song's time, and with no card
// there is nothing to mix, so this takes a moment even for a long song.
// The reason for each load result, as prismplay words them.
std::string LoadResultMessage(std::uint8_t result) {
  switch (result) {
    case 1: return "cannot open the file";
    case 2: return "read or seek failure (the file is cut short or unreadable)";
    case 3: return "not enough memory for the song data";
    case 4: return "not a MOD, S3M or XM module";
    case 5: return "XM version too old";
    default: return "load result " + std::to_string(result);
  }
}

// Boots the machine with DOS's current folder at the module's and loads it,
// the card configured from ULTRASND as the show does. 0 when loaded (the
// machine then runs), else the load result (the machine is down).
std::uint8_t BootAndLoad(const std::filesystem::path& file, prism::platform::MachineSettings settings) {
  namespace player = prism::player;
  settings.dos_directory = file.parent_path();
  prism::platform::BootMachine(std::move(settings));
  player::SetCardIrq(player::UltrasndIrq());
  player::SetCardDma(player::UltrasndDma());
  player::SetCardPort(player::UltrasndPort());
  const std::uint8_t result = player::LoadModule(file.filename().string(), 0, 0);
  if (result != 0) prism::platform::ShutDownMachine();
  return result;
}

// Played as prismplay plays by default: amplification by the channel count,
// the default stereo spread, ticks from the PC timer.
constexpr std::uint8_t kAmplification = 255;
constexpr std::int8_t kStereoSpread = 36;

unsigned MeasureSongSeconds(const std::string& path) {
  namespace player = prism::player;
  namespace platform = prism::platform;
  platform::MachineSettings settings;
  settings.clock = platform::ClockKind::kVirtual;
  // A value that names no port: the machine has no card.
  settings.ultrasnd = "none";
  if (BootAndLoad(path, std::move(settings)) != 0) return 0;
  platform::Machine& machine = platform::TheMachine();
  unsigned seconds = 0;
  player::StartPlayback(kAmplification, kStereoSpread, 0);
  while (player::GetLoopCount() == 0 && player::GetPlaySeconds() < kLongestSongSeconds) {
    machine.AdvanceTo(machine.Now() + platform::kPitInputHz);
  }
  if (player::GetLoopCount() != 0) seconds = player::GetPlaySeconds();
  player::StopPlayback();
  player::FreeModule();
  platform::ShutDownMachine();
  return seconds;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void PrismPlayClose() {
  if (!g_open) return;
  prism::player::StopPlayback();
  // The clock stops before the machine goes.
  prism::host::StopBrowserClock();
  prism::player::FreeModule();
  prism::platform::ShutDownMachine();
  g_open = false;
}

// 0 when the module plays; otherwise PrismPlayMessage says why not.
EMSCRIPTEN_KEEPALIVE int PrismPlayOpen(const char* path) {
  PrismPlayClose();
  const std::string file = path;
  g_total_seconds = MeasureSongSeconds(file);
  prism::platform::MachineSettings settings;
  settings.clock = prism::platform::ClockKind::kAudio;
  if (const std::uint8_t result = BootAndLoad(file, std::move(settings)); result != 0) {
    g_message = LoadResultMessage(result);
    return 1;
  }
  prism::player::StartPlayback(kAmplification, kStereoSpread, 0);
  if (!prism::host::StartBrowserClock(prism::platform::TheMachine())) {
    std::fprintf(stderr, "prismplay: no sound in this browser; playing silent at real-time pace\n");
  }
  g_open = true;
  g_message = "playing";
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* PrismPlayMessage() { return g_message.c_str(); }

EMSCRIPTEN_KEEPALIVE void PrismPlayTogglePause() {
  if (g_open) prism::player::TogglePause();
}

EMSCRIPTEN_KEEPALIVE void PrismPlayPreviousOrder() {
  if (!g_open) return;
  const std::uint16_t order = prism::player::GetOrder();
  prism::player::JumpToOrder(order == 0 ? 0 : static_cast<std::uint16_t>(order - 1));
}

EMSCRIPTEN_KEEPALIVE void PrismPlayNextOrder() {
  if (g_open) prism::player::JumpToOrder(static_cast<std::uint16_t>(prism::player::GetOrder() + 1));
}

EMSCRIPTEN_KEEPALIVE void PrismPlayToggleMute(int channel) {
  if (!g_open || channel < 0 || channel >= 32) return;
  const auto c = static_cast<std::uint16_t>(channel);
  prism::player::SetChannelMute(c, prism::player::IsChannelMuted(c) != 0 ? 0 : 1);
}

// Where the song is, as JSON, for the page's status line and meters.
EMSCRIPTEN_KEEPALIVE const char* PrismPlayStatus() {
  using namespace prism::player;
  if (!g_open) {
    g_status = "{\"open\":false}";
    return g_status.c_str();
  }
  std::string title;
  for (const char* c = GetSongTitle(); c != nullptr && *c != '\0' && title.size() < 64; ++c) {
    // The title is outside input: only printable ASCII goes into the JSON.
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u == '"' || u == '\\') {
      title += '\\';
      title += *c;
    } else if (u >= 0x20 && u < 0x7F) {
      title += *c;
    }
  }
  char head[512];
  std::snprintf(head, sizeof head,
                "{\"open\":true,\"title\":\"%s\",\"order\":%u,\"length\":%u,\"pattern\":%u,\"row\":%u,"
                "\"speed\":%u,\"tempo\":%u,\"seconds\":%u,\"total_seconds\":%u,\"loops\":%u,\"paused\":%s,"
                "\"levels\":[",
                title.c_str(), GetOrder(), GetSongLength(), GetPattern(), GetRow(), GetSpeed(), GetTempo(),
                GetPlaySeconds(), g_total_seconds, GetLoopCount(), IsPaused() != 0 ? "true" : "false");
  g_status = head;
  const std::uint16_t channels = GetChannelCount();
  for (std::uint16_t c = 0; c < channels && c < 32; ++c) {
    if (c != 0) g_status += ',';
    g_status += IsChannelMuted(c) != 0 ? "-1" : std::to_string(GetChannelLevel(c));
  }
  g_status += "],\"stats\":";
  g_status += prism::host::BrowserStatsJson();
  g_status += '}';
  return g_status.c_str();
}

}  // extern "C"

int main() {
  // Nothing to do until the page opens a module; the runtime stays.
  return 0;
}
