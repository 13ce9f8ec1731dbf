#pragma once
// SDL2, opened the first time a window or the speakers are wanted rather
// than when the program starts. The library brings some forty of its own
// (display and sound servers, their helpers), and loading them is most of
// a program's start: rendering a song to a file or recording the show
// never opens either, and so never pays for them. Types and constants
// come from SDL's headers as usual; the functions are called through the
// table, by their own names.

#include <SDL.h>

namespace prism::host {

#define PRISM_SDL_FUNCTIONS(X)                                                                                      \
  X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow) X(SDL_DestroyRenderer)     \
  X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_GL_GetProcAddress) X(SDL_GetCurrentVideoDriver)                  \
  X(SDL_GetDesktopDisplayMode) X(SDL_GetDisplayUsableBounds) X(SDL_GetError) X(SDL_GetRendererInfo)                 \
  X(SDL_GetRendererOutputSize) X(SDL_GetTicks) X(SDL_GetWindowDisplayIndex) X(SDL_GetWindowFlags)                   \
  X(SDL_GetWindowID) X(SDL_Init) X(SDL_InitSubSystem) X(SDL_LockTexture) X(SDL_OpenAudioDevice)                     \
  X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_Quit) X(SDL_QuitSubSystem) X(SDL_RegisterEvents)  \
  X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_SetHint) X(SDL_SetHintWithPriority)               \
  X(SDL_SetRenderDrawColor) X(SDL_SetWindowFullscreen) X(SDL_SetWindowMinimumSize) X(SDL_ShowCursor)                \
  X(SDL_UnlockTexture) X(SDL_WaitEventTimeout)

struct SdlLibrary {
#define PRISM_SDL_POINTER(name) decltype(&::name) name = nullptr;
  PRISM_SDL_FUNCTIONS(PRISM_SDL_POINTER)
#undef PRISM_SDL_POINTER
};

// Opens the library and finds its functions, once; later calls give the
// first answer. False when it is not installed or lacks a function (the
// reason then on standard error, once): there is no window and no sound
// device then.
bool OpenSdl();
// The functions; only after OpenSdl() gave true.
const SdlLibrary& Sdl();

}  // namespace prism::host
