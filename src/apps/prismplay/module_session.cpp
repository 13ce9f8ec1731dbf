#include "apps/prismplay/module_session.h"

#include <filesystem>

#include "apps/prismplay/output_level.h"
#include "platform/gf1.h"
#include "player/player.h"

namespace prism::prismplay {

std::string LoadResultMessage(std::uint8_t result) {
  switch (result) {
    case 0: return "loaded";
    case 1: return "cannot open the file";
    case 2: return "read or seek failure (the file is cut short or unreadable)";
    case 3: return "not enough memory for the song data";
    case 4: return "not a MOD, S3M or XM module";
    case 5: return "XM version too old";
    default: return "load result " + std::to_string(result);
  }
}

std::optional<std::string> OpenModule(const PlayOptions& options, platform::ClockKind clock) {
  namespace fs = std::filesystem;
  const fs::path path(options.file);
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return LoadResultMessage(1);
  const std::string name = path.filename().string();
  if (name.size() > 255) return LoadResultMessage(1);

  platform::MachineSettings settings;
  settings.dos_directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  settings.clock = clock;
  platform::BootMachine(std::move(settings));

  player::SetCardIrq(player::UltrasndIrq());
  player::SetCardDma(player::UltrasndDma());
  player::SetCardPort(player::UltrasndPort());
  SetUpOutputLevel(options.gain_db);
  const std::uint8_t result = player::LoadModule(name, 0, 0);
  if (result != 0) {
    platform::ShutDownMachine();
    return LoadResultMessage(result);
  }
  return std::nullopt;
}

void StartModule(const PlayOptions& options) {
  player::SetExactTempo(options.exact_tempo ? 1 : 0);
  player::StartPlayback(options.amplification, options.spread, options.card_timer ? 1 : 0);
  if (options.start_order != 0) player::JumpToOrder(options.start_order);
  const std::uint32_t audible = AudibleChannels(options);
  for (std::uint16_t channel = 0; channel < 32; ++channel) {
    if ((audible & (1u << channel)) == 0) player::SetChannelMute(channel, 1);
  }
  // Channel c plays on voice c: the muted ones leave the card's sum too.
  if (platform::Gf1* card = platform::TheMachine().Card()) card->SetHeardVoices(audible);
}

void CloseModule() {
  player::StopPlayback();
  player::FreeModule();
  platform::ShutDownMachine();
}

}  // namespace prism::prismplay
