#pragma once
// The browser host: the program runs on the page's own thread, and every
// real-time wait of the machine gives that thread back to the browser
// (Asyncify unwinds the program's stack and rewinds it when the wait is
// over), so the page draws, takes keys and plays sound while the program
// waits. The page's sound is the master clock, as the window's is.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine.h"

namespace prism::host {

struct BrowserOptions {
  // Flips are paced to this many refreshes a second (0: unpaced).
  std::uint32_t fps = platform::kRefreshHz;
  bool raw_lines = false;
};

// Runs program on the page's thread with the page's canvas, keys and sound;
// returns the program's exit code. Without sound the wall clock drives the
// machine and the show plays silent, with a warning.
int RunInBrowser(platform::MachineSettings settings, const BrowserOptions& options,
                 const std::function<void()>& program);

// The page's thread sleeps for about ms, the browser running meanwhile.
void SleepInBrowser(double ms);

// The page's sound drives machine (a page that controls the machine itself,
// such as the module player); false when the browser has no sound, and
// then the wall clock drives it, from the page's timer.
bool StartBrowserClock(platform::Machine& machine);
void StopBrowserClock();

// What the page measured so far, as JSON: frames shown and the gaps between
// them, sound blocks requested, late and dry, machine time.
std::string BrowserStatsJson();

}  // namespace prism::host
