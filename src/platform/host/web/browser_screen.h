#pragma once
// The page's picture: each flip is blended as a CRT blends the colour-split
// lines at the canvas's size, by a WebGL shader (crt_shader.js) from the
// indexed frame and its DAC, or where the page has no WebGL by the window's
// line blender; the canvas keeps 4:3 at any page size.
//
// Text mode has no flips: the host has the text screen scanned out in its
// turns (ShowTextScreen) and it reaches the canvas like any other frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display_sink.h"
#include "platform/host/line_blender.h"
#include "platform/machine.h"

namespace prism::host {

struct FrameCounters {
  std::uint64_t frames = 0;
  // Wall time between consecutive flips shown, in milliseconds.
  std::vector<float> gaps_ms;
  // Wall time from the end of a wait to the next flip shown: the program's
  // drawing and the page's presenting of one frame.
  std::vector<float> work_ms;
  // Of that, the page's part: blending the lines and drawing the canvas.
  std::vector<float> present_ms;
};

class BrowserScreen : public platform::DisplaySink {
 public:
  explicit BrowserScreen(bool raw_lines) : raw_lines_(raw_lines) {}

  bool WantsFlips() const override { return true; }
  void OnModeSet(std::uint8_t mode) override;
  void OnFlip(const platform::ScanFrame& frame) override;

  // In text mode: scans the screen as it is now and shows it if it changed
  // or the page's size did, at most once a refresh unless forced. Outside
  // the machine lock. True when shown.
  bool ShowTextScreen(platform::Machine& machine, bool force);

  const FrameCounters& counters() const { return counters_; }
  // The program leaves a wait now (the start of its next frame's work).
  void NoteWaitEnd(double now_ms) { wait_end_ms_ = now_ms; }
  std::uint8_t mode() const { return mode_; }

 private:
  void Present(const platform::ScanFrame& frame);

  bool raw_lines_;
  // Until the page turns out to have no WebGL.
  bool gpu_ = true;
  std::uint8_t mode_ = 0x03;
  std::unique_ptr<LineBlender> blender_;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> rgba_;
  // The text screen last shown, and when (wall ms) and at what page size.
  std::unique_ptr<platform::ScanFrame> text_shown_;
  std::unique_ptr<platform::ScanFrame> text_scan_;
  double text_shown_ms_ = -1;
  int area_width_ = 0;
  int area_height_ = 0;
  double last_flip_ms_ = -1;
  double wait_end_ms_ = -1;
  FrameCounters counters_;
};

}  // namespace prism::host
