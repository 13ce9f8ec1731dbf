#include "apps/prismplay/module_session.h"

#include <filesystem>

#include "apps/prismplay/output_level.h"
#include "platform/gf1.h"
#include "apps/prismplay/module_check.h"
#include "player/player.h"

namespace prism::prismplay {

namespace {

// The DOS name the module goes by: the host's own name may hold what DOS
// cannot spell (a backslash, which DOS takes for a folder).
constexpr const char* kDosModuleName = "MODULE";

}  // namespace

std::string LoadResultMessage(std::uint8_t result) {
  switch (result) {
    case 0: return "loaded";
    case 1: return "cannot open the file";
    case 2: return "truncated: the file ends inside the song's data";
    case 3: return "not enough memory for the song data";
    case 4: return "not a MOD, S3M or XM module";
    case 5: return "XM version too old";
    default: return "load result " + std::to_string(result);
  }
}

Upload UploadOf(const PlayOptions& options) { return options.poke_upload ? Upload::kPoke : Upload::kDma; }

std::optional<std::string> OpenModule(const std::string& file, platform::ClockKind clock, CardUse card,
                                      Upload upload) {
  namespace fs = std::filesystem;
  if (auto problem = CheckModuleFile(file)) return problem;
  const fs::path path(file);
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return error.message();

  platform::MachineSettings settings;
  settings.dos_directory = absolute.parent_path();
  settings.clock = clock;
  if (card == CardUse::kNoCard) settings.ultrasnd = "";
  platform::BootMachine(std::move(settings));
  platform::TheMachine().DosServices().MapHostFile(kDosModuleName, absolute);

  player::SetCardIrq(player::UltrasndIrq());
  player::SetCardDma(player::UltrasndDma());
  player::SetCardPort(player::UltrasndPort());
  // DMA moves the samples in blocks; a poke per byte, each a port write
  // that the emulated card answers, takes most of a second for a large
  // module. Where the card's DMA is not usable the player pokes anyway.
  const std::uint8_t result = player::LoadModule(kDosModuleName, 0, upload == Upload::kDma ? 1 : 0);
  if (result != 0) {
    platform::ShutDownMachine();
    return LoadResultMessage(result);
  }
  return std::nullopt;
}

void StartModule(const PlayOptions& options) {
  SetUpOutputLevel(options.gain_db);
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

std::optional<std::string> StartOnceWithoutCard(const std::string& file, const PlayOptions& options) {
  if (auto error = OpenModule(file, platform::ClockKind::kVirtual, CardUse::kNoCard)) return error;
  StartModule(options);
  CloseModule();
  return std::nullopt;
}

}  // namespace prism::prismplay
