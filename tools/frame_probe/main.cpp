// prism_frame_probe --refreshes 70,350,1400: runs the show in virtual time
// and prints the digest of the frame on show at each of those refreshes
// (1/70 s each), one line each: "refresh graphics|text hash". The web page
// prints the same lines for index.html?probe=70,350,1400.

#include <cstdio>
#include <string>

#include "apps/prism/private_directory.h"
#include "platform/host/frame_probe.h"
#include "sequence/demo_main.h"

namespace {

constexpr const char* kUsage =
    "usage: prism_frame_probe --refreshes N[,N...]\n"
    "  runs the show in virtual time and prints, for each refresh N (1/70 s of\n"
    "  machine time each), the digest of the frame on show: N graphics|text HASH\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3 || first != "--refreshes") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto refreshes = prism::host::ParseRefreshList(argv[2]);
  if (refreshes.empty()) {
    std::fprintf(stderr, "prism_frame_probe: not a list of refresh numbers: %s\n", argv[2]);
    return 2;
  }
  auto folder = prism::apps::PrivateDirectory::Make();
  if (!folder) {
    std::fprintf(stderr, "prism_frame_probe: cannot make a temporary folder\n");
    return 2;
  }
  prism::platform::MachineSettings settings;
  settings.dos_directory = folder->path();
  // The show's text goes nowhere: only the digests are printed.
  settings.console = [](std::string_view) {};
  const auto digests = prism::host::ProbeFrames(settings, refreshes, [] { prism::sequence::DemoMain(); });
  std::fputs(prism::host::FormatDigests(digests).c_str(), stdout);
  return digests.size() == refreshes.size() ? 0 : 1;
}
