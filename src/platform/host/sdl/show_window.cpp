#include "platform/host/sdl/show_window.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/png_file.h"
#include "platform/types.h"

namespace prism::host {

namespace {

// Blending costs CPU per output pixel; above this height the picture is
// blended once at this size and the GPU scales it the rest of the way.
constexpr int kMaxBlendHeight = 1440;

// The largest of the usual 4:3 sizes that fits the desktop comfortably.
void ChooseWindowSize(int& width, int& height) {
  width = 640;
  height = 480;
  SDL_Rect usable;
  if (Sdl().SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  for (const int h : {1440, 1200, 960, 720, 480}) {
    if (h <= usable.h * 9 / 10 && h * 4 / 3 <= usable.w * 9 / 10) {
      width = h * 4 / 3;
      height = h;
      return;
    }
  }
}

// Whether the renderer is OpenGL done in software (Mesa's llvmpipe or
// softpipe, or another software rasterizer).
bool DrawsOpenGlOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (Sdl().SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto get_string = reinterpret_cast<GetString>(Sdl().SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const GLubyte* name = get_string(GL_RENDERER);
  if (name == nullptr) return false;
  const std::string_view renderer_name(reinterpret_cast<const char*>(name));
  for (const std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (renderer_name.find(soft) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool ShowWindow::Open(std::string& error) {
  if (window_ != nullptr) return true;
  int width, height;
  ChooseWindowSize(width, height);
  window_ = Sdl().SDL_CreateWindow("Prism", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = Sdl().SDL_GetError();
    return false;
  }
  Sdl().SDL_SetWindowMinimumSize(window_, 320, 240);
  // The display's vertical sync paces presents only where it is at least as
  // fast as the show's 70 Hz; a 60 Hz sync (a virtual display's included)
  // would hold every frame for 16.7 ms and undo the even release.
  SDL_DisplayMode display{};
  const int index = Sdl().SDL_GetWindowDisplayIndex(window_);
  const bool sync = index >= 0 && Sdl().SDL_GetDesktopDisplayMode(index, &display) == 0 &&
                    display.refresh_rate >= static_cast<int>(platform::kRefreshHz);
  if (!CreateRenderer(sync)) {
    error = Sdl().SDL_GetError();
    Close();
    return false;
  }
  Sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  Sdl().SDL_RenderClear(renderer_);
  Sdl().SDL_RenderPresent(renderer_);
  return true;
}

bool ShowWindow::CreateRenderer(bool sync) {
  // SDL's software renderer draws straight onto the window's X11 surface.
  // Unless told not to, SDL would first open a throwaway OpenGL context
  // only to see whose driver it is, and back that surface with OpenGL on
  // some: a probe that starts the CPU rasteriser's threads even when the
  // software renderer was asked for by name. This default yields to the
  // same setting in the environment.
  Sdl().SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  renderer_ = Sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (sync ? SDL_RENDERER_PRESENTVSYNC : 0));
  // OpenGL drawn by the CPU (a machine without a graphics card, a virtual
  // display) takes several milliseconds a frame, unevenly; the software
  // renderer takes a fraction of one. A renderer asked for by name is kept.
  if (renderer_ != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr && DrawsOpenGlOnTheCpu(renderer_)) {
    Sdl().SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) renderer_ = Sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

void ShowWindow::Close() {
  blender_.reset();
  for (Picture* picture : {&shown_, &spare_}) {
    if (picture->texture != nullptr) Sdl().SDL_DestroyTexture(picture->texture);
    *picture = Picture{};
  }
  if (renderer_ != nullptr) Sdl().SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) Sdl().SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  Sdl().SDL_ShowCursor(SDL_ENABLE);
}

void ShowWindow::ToggleFullScreen() {
  if (window_ == nullptr) return;
  const bool full = (Sdl().SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  Sdl().SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Sdl().SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

Viewport ShowWindow::CurrentViewport() const {
  int area_width = 0, area_height = 0;
  Sdl().SDL_GetRendererOutputSize(renderer_, &area_width, &area_height);
  return FitFourByThree(area_width, area_height);
}

bool ShowWindow::Blend(const platform::ScanFrame& frame, Picture& picture) {
  const Viewport viewport = CurrentViewport();
  int width = viewport.width, height = viewport.height;
  if (height > kMaxBlendHeight) {
    width = kMaxBlendHeight * 4 / 3;
    height = kMaxBlendHeight;
  }
  if (width <= 0 || height <= 0) return false;
  if (picture.texture == nullptr || picture.width != width || picture.height != height) {
    if (picture.texture != nullptr) Sdl().SDL_DestroyTexture(picture.texture);
    // Scaling happens only above the blend limit, and then smoothly.
    Sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    picture = Picture{Sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height),
                      width, height};
    if (picture.texture == nullptr) return false;
  }
  if (!blender_ || blender_->width() != width || blender_->height() != height) {
    blender_ = std::make_unique<LineBlender>(width, height, raw_lines_, LineBlender::Layout::kXrgb32);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (Sdl().SDL_LockTexture(picture.texture, nullptr, &pixels, &pitch) != 0) return false;
  blender_->Blend(frame, static_cast<std::uint8_t*>(pixels), static_cast<std::size_t>(pitch));
  Sdl().SDL_UnlockTexture(picture.texture);
  return true;
}

void ShowWindow::Show(const Picture& picture) {
  Sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  Sdl().SDL_RenderClear(renderer_);
  if (picture.width > 0) {
    const Viewport viewport = CurrentViewport();
    const SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
    Sdl().SDL_RenderCopy(renderer_, picture.texture, nullptr, &target);
  }
  Sdl().SDL_RenderPresent(renderer_);
}

void ShowWindow::Present(const platform::ScanFrame& frame) {
  if (renderer_ == nullptr) return;
  if (!Blend(frame, shown_)) shown_ = Picture{shown_.texture, 0, 0};
  Show(shown_);
}

void ShowWindow::Prepare(const platform::ScanFrame& frame) {
  if (renderer_ == nullptr) return;
  if (!Blend(frame, spare_)) spare_ = Picture{spare_.texture, 0, 0};
}

void ShowWindow::ShowPrepared() {
  if (renderer_ == nullptr) return;
  std::swap(shown_, spare_);
  Show(shown_);
}

}  // namespace prism::host

namespace prism::host {

bool ShowWindow::SavePicture(const platform::ScanFrame& frame, const std::filesystem::path& path, std::string& error) {
  // Before the first present, the recorder's size.
  const int width = blender_ ? blender_->width() : 1280;
  const int height = blender_ ? blender_->height() : 960;
  LineBlender blender(width, height, raw_lines_);
  std::vector<std::uint8_t> rgb(blender.PictureBytes());
  blender.Blend(frame, rgb.data(), static_cast<std::size_t>(width) * 3);
  if (!WritePng(path, rgb.data(), width, height, static_cast<std::size_t>(width) * 3)) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace prism::host
