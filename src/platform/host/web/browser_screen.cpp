#include "platform/host/web/browser_screen.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/host/letterbox.h"

namespace prism::host {

namespace {

// Blended on the CPU, the picture has at most this many rows; a larger canvas is scaled
// up by the browser, which the eye cannot tell from blending at full size
// and which keeps a full-screen frame within the refresh.
constexpr int kMaxPictureHeight = 960;
// On the GPU the picture is blended at the canvas's size up to this.
constexpr int kMaxGpuPictureHeight = 2160;
// Gaps are kept for the statistics up to about 20 minutes of frames.
constexpr std::size_t kMaxGaps = 70 * 60 * 20;
// Text screens are shown at most this often, like the refresh.
constexpr double kTextRefreshMs = 1000.0 / platform::kRefreshHz;

// The sixteen text colours as a DAC for the shader, the rest black.
std::array<std::uint8_t, 768> TextDac() {
  std::array<std::uint8_t, 768> dac{};
  for (std::size_t i = 0; i < 16; ++i) {
    for (std::size_t c = 0; c < 3; ++c) dac[i * 3 + c] = platform::kTextColours[i][c];
  }
  return dac;
}
const std::array<std::uint8_t, 768> kTextDac = TextDac();

}  // namespace

// The area the picture may fill, in device pixels.
EM_JS(void, PrismWebScreenArea, (int* width, int* height), {
  const screen = Module.screenElement || document.body;
  const ratio = window.devicePixelRatio || 1;
  HEAP32[width >> 2] = Math.max(1, Math.round(screen.clientWidth * ratio)) | 0;
  HEAP32[height >> 2] = Math.max(1, Math.round(screen.clientHeight * ratio)) | 0;
});

// Places the canvas (CSS pixels) and sets its size in picture pixels.
EM_JS(void, PrismWebPlaceCanvas, (int x, int y, int width, int height, int picture_width, int picture_height), {
  const canvas = Module.canvas;
  const ratio = window.devicePixelRatio || 1;
  canvas.style.left = (x / ratio) + "px";
  canvas.style.top = (y / ratio) + "px";
  canvas.style.width = (width / ratio) + "px";
  canvas.style.height = (height / ratio) + "px";
  if (canvas.width !== picture_width) canvas.width = picture_width;
  if (canvas.height !== picture_height) canvas.height = picture_height;
});

EM_JS(void, PrismWebDraw, (const std::uint8_t* rgba, int width, int height), {
  const canvas = Module.canvas;
  if (!Module.canvasContext) Module.canvasContext = canvas.getContext("2d", {alpha: false});
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.canvasContext.putImageData(new ImageData(pixels, width, height), 0, 0);
  if (Module.onFrame) Module.onFrame();
});

// The blend on the GPU (crt_shader.js); false when the page has no WebGL.
EM_JS(int, PrismWebDrawCrt, (const std::uint8_t* indexed, const std::uint8_t* dac, int graphics, int raw, int width,
                             int height), {
  if (!Module.prismCrt) return 0;
  const drawn = Module.prismCrt.draw(Module.canvas, indexed, dac, graphics !== 0, raw !== 0, width, height);
  if (drawn && Module.onFrame) Module.onFrame();
  return drawn ? 1 : 0;
});

EM_JS(void, PrismWebShowMode, (int mode), {
  if (Module.onModeSet) Module.onModeSet(mode);
});

void BrowserScreen::OnModeSet(std::uint8_t mode) {
  mode_ = mode;
  // Whatever text mode shows next is new.
  text_shown_.reset();
  PrismWebShowMode(mode);
}

bool BrowserScreen::ShowTextScreen(platform::Machine& machine, bool force) {
  if (mode_ == 0x13) return false;
  const double now_ms = emscripten_get_now();
  if (!force && text_shown_ms_ >= 0 && now_ms - text_shown_ms_ < kTextRefreshMs) return false;
  if (!text_scan_) text_scan_ = std::make_unique<platform::ScanFrame>();
  {
    platform::MachineLock lock(machine);
    // A mode set to graphics not yet told to the host: its first flip comes.
    if (machine.Video().graphics()) return false;
    machine.Video().ScanOut(*text_scan_);
  }
  int area_width = 0, area_height = 0;
  PrismWebScreenArea(&area_width, &area_height);
  const bool same = text_shown_ && area_width == area_width_ && area_height == area_height_ &&
                    std::memcmp(text_scan_->text.data(), text_shown_->text.data(), text_scan_->text.size()) == 0;
  if (same) return false;
  std::swap(text_scan_, text_shown_);
  text_shown_ms_ = now_ms;
  Present(*text_shown_);
  return true;
}

void BrowserScreen::OnFlip(const platform::ScanFrame& frame) {
  const double now_ms = emscripten_get_now();
  if (last_flip_ms_ >= 0 && counters_.gaps_ms.size() < kMaxGaps) {
    counters_.gaps_ms.push_back(static_cast<float>(now_ms - last_flip_ms_));
  }
  last_flip_ms_ = now_ms;
  ++counters_.frames;
  Present(frame);
  if (counters_.present_ms.size() < kMaxGaps) {
    counters_.present_ms.push_back(static_cast<float>(emscripten_get_now() - now_ms));
  }
  if (wait_end_ms_ >= 0 && counters_.work_ms.size() < kMaxGaps) {
    counters_.work_ms.push_back(static_cast<float>(emscripten_get_now() - wait_end_ms_));
  }
}

void BrowserScreen::Present(const platform::ScanFrame& frame) {
  PrismWebScreenArea(&area_width_, &area_height_);
  const Viewport view = FitFourByThree(area_width_, area_height_);
  if (gpu_) {
    // The GPU blends at the canvas's full size.
    const int height = std::clamp(view.height, 1, kMaxGpuPictureHeight);
    const int width = std::max(1, (height * 4 + 1) / 3);
    PrismWebPlaceCanvas(view.x, view.y, view.width, view.height, width, height);
    // Text mode: the text colour of each dot through the text colours,
    // nearest line (no colour-split lines to blend), as the line blender does.
    const bool drawn = frame.graphics ? PrismWebDrawCrt(frame.indexed.data(), frame.dac.data(), 1,
                                                        raw_lines_ ? 1 : 0, width, height) != 0
                                      : PrismWebDrawCrt(frame.text.data(), kTextDac.data(), 0, 1, width, height) != 0;
    if (drawn) return;
    gpu_ = false;
  }
  int picture_height = std::clamp(view.height, 1, kMaxPictureHeight);
  int picture_width = std::max(1, (picture_height * 4 + 1) / 3);
  if (!blender_ || blender_->width() != picture_width || blender_->height() != picture_height) {
    blender_ = std::make_unique<LineBlender>(picture_width, picture_height, raw_lines_);
    rgb_.assign(blender_->PictureBytes(), 0);
    rgba_.assign(static_cast<std::size_t>(picture_width) * picture_height * 4, 255);
  }
  PrismWebPlaceCanvas(view.x, view.y, view.width, view.height, picture_width, picture_height);
  blender_->Blend(frame, rgb_.data(), static_cast<std::size_t>(picture_width) * 3);
  // Canvas pixels are RGBA; alpha stays 255 from the set-up.
  const std::size_t pixels = static_cast<std::size_t>(picture_width) * picture_height;
  for (std::size_t i = 0; i < pixels; ++i) {
    rgba_[i * 4 + 0] = rgb_[i * 3 + 0];
    rgba_[i * 4 + 1] = rgb_[i * 3 + 1];
    rgba_[i * 4 + 2] = rgb_[i * 3 + 2];
  }
  PrismWebDraw(rgba_.data(), picture_width, picture_height);
}

}  // namespace prism::host
