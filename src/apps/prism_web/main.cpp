// prism in a web page. The page passes its options as arguments:
//   --raw-lines       show the screen lines as they are, not blended
//   --fps N           pace the frames to N a second (default 70; 0 = unpaced)
//   --probe N[,N...]  no show on the page: run it in virtual time and print the
//                     digest of the frame on show at each refresh N, as
//                     prism_frame_probe does for the native build
//   --help            list the options

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/prism/private_directory.h"
#include "apps/prism/text_holds.h"
#include "platform/host/console_font.h"
#include "platform/host/frame_probe.h"
#include "platform/host/web/browser_host.h"
#include "sequence/demo_main.h"

namespace {

constexpr const char* kUsage =
    "prism (web) [OPTIONS]\n"
    "  --raw-lines       show the screen lines as they are, not blended as a CRT blends them\n"
    "  --fps N           pace the frames to N a second (default 70; 0 = unpaced)\n"
    "  --probe N[,N...]  run the show in virtual time and print the digest of the frame on\n"
    "                    show at each refresh N (1/70 s each) instead of showing it\n"
    "  --help            list the options\n";

struct WebOptions {
  prism::host::BrowserOptions browser;
  std::vector<std::uint64_t> probe;
  bool help = false;
};

bool Parse(const std::vector<std::string>& args, WebOptions& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--raw-lines") {
      options.browser.raw_lines = true;
    } else if (arg == "--fps" && has_value) {
      const std::string& value = args[++i];
      std::uint32_t fps = 0;
      const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), fps);
      if (code != std::errc() || end != value.data() + value.size() || fps > 1000) {
        error = "--fps wants a number from 0 to 1000, not '" + value + "'";
        return false;
      }
      options.browser.fps = fps;
    } else if (arg == "--probe" && has_value) {
      options.probe = prism::host::ParseRefreshList(args[++i]);
      if (options.probe.empty()) {
        error = "--probe wants refresh numbers such as 70,350, not '" + args[i] + "'";
        return false;
      }
    } else {
      error = "unknown option or missing value: " + arg;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  WebOptions options;
  std::string error;
  if (!Parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "prism: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  auto folder = prism::apps::PrivateDirectory::Make();
  if (!folder) {
    std::fprintf(stderr, "prism: cannot make a temporary folder\n");
    return 2;
  }
  prism::platform::MachineSettings settings;
  settings.dos_directory = folder->path();
  const auto show = [] { prism::sequence::DemoMain(); };
  if (!options.probe.empty()) {
    settings.console = [](std::string_view) {};
    const auto digests = prism::host::ProbeFrames(settings, options.probe, show);
    std::fputs(prism::host::FormatDigests(digests).c_str(), stdout);
    std::fflush(stdout);
    return digests.size() == options.probe.size() ? 0 : 1;
  }
  // The text screens as in the window: the console font (the build embeds
  // it at its own path) and the same holds.
  settings.text_font = prism::host::LoadDefaultConsoleFont(error);
  if (!settings.text_font) std::fprintf(stderr, "prism: %s; the text screens show blank\n", error.c_str());
  settings.opening_text_hold = prism::apps::kOpeningTextHold;
  settings.closing_text_hold = prism::apps::kClosingTextHold;
  return prism::host::RunInBrowser(settings, options.browser, show);
}
