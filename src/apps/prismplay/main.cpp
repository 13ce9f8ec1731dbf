// prismplay: plays MOD, S3M and XM modules through Prism's player and the
// emulated sound card, to the speakers or into a sound file.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/prismplay/live_play.h"
#include "apps/prismplay/module_info.h"
#include "apps/prismplay/module_session.h"
#include "apps/prismplay/play_options.h"
#include "apps/prismplay/render.h"
#include "apps/prismplay/song_measure.h"
#include "apps/version.h"

namespace {

using namespace prism::prismplay;

// --info alone: each file's information, without playing it.
int PrintInfo(const PlayOptions& options) {
  // Turns to 1 at the first failure and stays so, while the remaining files are still printed.
  int status = 0;
  for (const std::string& file : options.files) {
    // Measured before the module is opened, since the measure is then passed to the printing
    // beside the loaded module.
    const MeasureResult measured = MeasureSong(file, options);
    if (!measured.measure) {
      std::fprintf(stderr, "prismplay: %s: %s\n", file.c_str(), measured.error.c_str());
      status = 1;
      continue;
    }
    // Nothing is heard here, so the machine runs on virtual time. A failed load has already shut
    // its machine down, and needs no CloseModule.
    if (auto error = OpenModule(file, prism::platform::ClockKind::kVirtual, CardUse::kCard, UploadOf(options))) {
      std::fprintf(stderr, "prismplay: %s: %s\n", file.c_str(), error->c_str());
      status = 1;
      continue;
    }
    // Must come before CloseModule, as it reads the loaded module from the player.
    PrintModuleInfo(stdout, file, &*measured.measure, options.json);
    CloseModule();
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedOptions parsed = ParsePlayOptions(arguments);
  if (!parsed.options) {
    std::fprintf(stderr, "prismplay: %s\n%s", parsed.error.c_str(), kPlayUsageLine);
    // Keeps bad usage apart from 1, which means that a file failed.
    return 2;
  }
  const PlayOptions& options = *parsed.options;
  if (options.help) {
    std::fputs(kPlayHelp, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("prismplay %s\n", prism::kVersion);
    return 0;
  }
  // Combined with an output file or a row listing, --info does not end the run here; rendering
  // goes ahead with it.
  if (options.info && !options.out_file && !options.rows) return PrintInfo(options);
  if (options.out_file || options.rows) return RenderInVirtualTime(options);
  return PlayLive(options);
}
