#pragma once
// The window: a 4:3 picture letterboxed in a resizable window, full screen
// on request. Each shown frame is blended on the CPU at the size it takes on
// the screen and uploaded as one texture. A frame can be prepared into a
// second texture ahead of its time, so that showing it then is only a copy
// and a present. Main thread only.

#include "platform/host/sdl/sdl_library.h"

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/letterbox.h"
#include "platform/host/line_blender.h"
#include "platform/scan_frame.h"

namespace prism::host {

class ShowWindow {
 public:
  explicit ShowWindow(bool raw_lines) : raw_lines_(raw_lines) {}
  ~ShowWindow() { Close(); }
  ShowWindow(const ShowWindow&) = delete;
  ShowWindow& operator=(const ShowWindow&) = delete;

  // False, and error set, when no window can be made.
  bool Open(std::string& error);
  void Close();
  bool is_open() const { return window_ != nullptr; }
  std::uint32_t id() const { return window_ != nullptr ? Sdl().SDL_GetWindowID(window_) : 0; }

  void ToggleFullScreen();
  // Blends and shows frame at once.
  void Present(const platform::ScanFrame& frame);
  // Blends frame into the spare texture, to be shown by ShowPrepared.
  void Prepare(const platform::ScanFrame& frame);
  // Shows the frame prepared last.
  void ShowPrepared();
  // Writes frame as it is blended on screen (at the size it is shown, up
  // to the blend limit) to a PNG file. False, and error set, on failure.
  bool SavePicture(const platform::ScanFrame& frame, const std::filesystem::path& path, std::string& error);

 private:
  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  bool CreateRenderer(bool sync);
  Viewport CurrentViewport() const;
  bool Blend(const platform::ScanFrame& frame, Picture& picture);
  void Show(const Picture& picture);

  bool raw_lines_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // shown_ is on screen; spare_ takes the next frame.
  Picture shown_, spare_;
  std::unique_ptr<LineBlender> blender_;
};

}  // namespace prism::host
