#include "platform/host/sdl/quiet_sound_library.h"

#include <dlfcn.h>

namespace prism::host {

namespace {

// The library's handler type: file, line, function, error, then a format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibrary() {
  // The same library SDL opens: the handle stays open, so the handler set
  // here is the one SDL's use of the library meets.
  void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) return;
  const auto set_handler = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(&IgnoreAlsaError);
}

}  // namespace prism::host
