/*
 * Decides what one run of prism does. Bad usage, help and version return before anything is
 * created; after that come the temporary folder, the machine's settings and one of three ways to
 * run: the table dump, a recording or the window. The recording and the window get the show as a
 * callable and run it themselves. Bad usage and a missing folder give exit code 2; otherwise the
 * code comes from the chosen way.
 */
#include "apps/prism/prism_app.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "apps/prism/dump_tables.h"
#include "apps/prism/options.h"
#include "apps/prism/private_directory.h"
#include "apps/prism/text_holds.h"
#include "apps/version.h"
#include "platform/host/console_font.h"
#include "platform/host/hosts.h"
#include "platform/gf1_ultrasnd.h"
#include "platform/machine.h"
#include "sequence/demo_main.h"

namespace prism::apps {

namespace {

constexpr const char* kDefaultRecording = "prism-show.mkv";

// Builds the settings that all ways of running share. The sound setting comes from --ultrasnd
// first, then from the host's environment, and otherwise stays unset. A bad sound setting or a
// missing font only prints a warning, and the run goes on.
platform::MachineSettings SettingsFrom(const PrismOptions& options, const PrivateDirectory& folder) {
  platform::MachineSettings settings;
  settings.xms_free_kb = options.xms_kb;
  if (options.ultrasnd) {
    settings.ultrasnd = options.ultrasnd;
  } else if (const char* host = std::getenv("ULTRASND")) {
    settings.ultrasnd = std::string(host);
  }
  // The machine goes without a card when ULTRASND names none; say so once.
  const std::string ultrasnd = settings.ultrasnd.value_or(std::string(platform::kDefaultUltrasnd));
  // The default stands in for this check only; settings.ultrasnd itself stays unset when nobody
  // gave a value.
  if (!platform::ParseUltrasnd(ultrasnd)) {
    std::cerr << "prism: ULTRASND=" << ultrasnd << " names no valid sound card; the show plays silent\n";
  }
  settings.dos_directory = folder.path();
  settings.fps = options.fps;
  std::string error;
  settings.text_font = host::LoadDefaultConsoleFont(error);
  if (!settings.text_font) std::cerr << "prism: " << error << "; the text screens show blank\n";
  settings.opening_text_hold = kOpeningTextHold;
  settings.closing_text_hold = kClosingTextHold;
  return settings;
}

}  // namespace

int RunPrism(const std::vector<std::string>& args) {
  const ParseResult parsed = ParsePrismOptions(args);
  if (!parsed.options) {
    std::cerr << "prism: " << parsed.error << "\nTry 'prism --help'.\n";
    return 2;
  }
  const PrismOptions& options = *parsed.options;
  if (options.help) {
    std::cout << PrismUsage();
    return 0;
  }
  if (options.version) {
    std::cout << "prism " << kVersion << "\n";
    return 0;
  }
  // The folder has to stay in scope until the end of the run: the settings carry its path as DOS's
  // directory, and its destructor deletes it.
  auto folder = PrivateDirectory::Make();
  if (!folder) {
    std::cerr << "prism: cannot make a temporary folder\n";
    return 2;
  }
  const platform::MachineSettings settings = SettingsFrom(options, *folder);
  const int first_scene = static_cast<int>(options.scene);
  // The scene number is captured by value, so the callable does not depend on the options.
  const auto show = [first_scene] { sequence::DemoMain(first_scene); };

  // Tested first, so --dump-tables wins when a recording is asked for as well.
  if (options.dump_tables_dir) {
    // The precalculation alone, in a machine of its own: no host is needed.
    platform::BootMachine(settings);
    // Starts as a failure, so that a program that ends before DumpTables returns is not taken for
    // a success.
    int written = 2;
    const int exit_code = platform::RunProgram([&] { written = DumpTables(*options.dump_tables_dir); });
    platform::ShutDownMachine();
    // The program's own code goes first: with 0 from RunProgram and 1 from DumpTables, the result
    // is 1.
    return exit_code != 0 ? exit_code : written;
  }

  // The parser has refused the two together, so just one of the outputs below is set.
  if (options.record_file || options.frames_dir) {
    host::RecordOptions record;
    if (options.record_file) record.video_file = *options.record_file;
    if (options.frames_dir) record.frames_dir = *options.frames_dir;
    record.width = options.record_width;
    record.height = options.record_height;
    record.crf = options.crf;
    record.raw_lines = options.raw_lines;
    record.replace_existing = options.force;
    record.fps = options.fps;
    return host::RunRecording(settings, record, show);
  }
  // Reached only when no output was asked for; an explicit recording never looks for a display.
  if (!host::DisplayAvailable()) {
    std::cerr << "prism: no display here; recording the show to " << kDefaultRecording << "\n";
    host::RecordOptions record;
    record.video_file = kDefaultRecording;
    record.width = options.record_width;
    record.height = options.record_height;
    record.crf = options.crf;
    record.raw_lines = options.raw_lines;
    record.replace_existing = options.force;
    record.fps = options.fps;
    return host::RunRecording(settings, record, show);
  }
  host::WindowOptions window;
  window.fps = options.fps;
  window.raw_lines = options.raw_lines;
  // Only the window takes this option; the recordings above ignore --stats.
  window.show_stats = options.stats;
  return host::RunInWindow(settings, window, show);
}

}  // namespace prism::apps
