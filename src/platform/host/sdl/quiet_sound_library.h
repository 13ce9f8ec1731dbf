#pragma once
// ALSA reports every device it cannot find on standard error, a dozen lines
// on a machine without sound, before the program can say so in one. SDL
// loads ALSA on its own; the library's error handler is set here first,
// so that its reports go nowhere and SDL's answer (no device) is what the
// user hears about.

namespace prism::host {

// Safe to call more than once; does nothing where ALSA is not installed.
void QuietSoundLibrary();

}  // namespace prism::host
