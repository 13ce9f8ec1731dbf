// prismplay: plays a MOD, S3M or XM module through Prism's player and the
// emulated sound card, to the speakers or into a WAV file.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/prismplay/live_play.h"
#include "apps/prismplay/module_info.h"
#include "apps/prismplay/module_session.h"
#include "apps/prismplay/play_options.h"
#include "apps/prismplay/render.h"
#include "apps/version.h"

int main(int argc, char** argv) {
  using namespace prism::prismplay;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedOptions parsed = ParsePlayOptions(arguments);
  if (!parsed.options) {
    std::fprintf(stderr, "prismplay: %s\n%s", parsed.error.c_str(), kPlayUsage);
    return 2;
  }
  const PlayOptions& options = *parsed.options;
  if (options.help) {
    std::fputs(kPlayUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("prismplay %s\n", prism::kVersion);
    return 0;
  }
  if (options.info && !options.wav_file && !options.rows) {
    if (auto error = OpenModule(options, prism::platform::ClockKind::kVirtual)) {
      std::fprintf(stderr, "prismplay: %s: %s\n", options.file.c_str(), error->c_str());
      return 1;
    }
    PrintModuleInfo(stdout);
    CloseModule();
    return 0;
  }
  if (options.wav_file || options.rows) return RenderInVirtualTime(options);
  return PlayLive(options);
}
