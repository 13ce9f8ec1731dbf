#include "platform/host/sdl/sdl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace prism::host {

namespace {

// The name the runtime package installs, the same for every SDL 2 release.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

SdlLibrary library;
bool opened = false;

bool Load() {
  void* handle = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "cannot load SDL2: %s\n", ::dlerror());
    return false;
  }
  bool complete = true;
  // A pointer read from the library as its function's own type: the
  // conversion POSIX allows for dlsym's answer.
#define PRISM_SDL_FIND(name)                                                          \
  library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));   \
  if (library.name == nullptr) {                                                      \
    std::fprintf(stderr, "cannot load SDL2: %s has no %s\n", kSdlLibrary, #name);     \
    complete = false;                                                                 \
  }
  PRISM_SDL_FUNCTIONS(PRISM_SDL_FIND)
#undef PRISM_SDL_FIND
  // Kept loaded to the end: SDL's threads and handlers live in it.
  return complete;
}

}  // namespace

bool OpenSdl() {
  static std::once_flag once;
  std::call_once(once, [] { opened = Load(); });
  return opened;
}

const SdlLibrary& Sdl() { return library; }

}  // namespace prism::host
