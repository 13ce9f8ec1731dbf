#pragma once
// What a host sees of the screen. The window shows each flip; the recorder
// takes one frame per refresh of machine time.

#include <cstdint>

#include "platform/scan_frame.h"

namespace prism::platform {

class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  // The BIOS set a video mode (03h text, 13h graphics). Foreground thread,
  // outside the machine lock.
  virtual void OnModeSet(std::uint8_t mode) { (void)mode; }
  // A page flip: the frame now on show. Foreground thread, outside the lock.
  virtual void OnFlip(const ScanFrame& frame) { (void)frame; }
  // A paced flip, scanned before it waits for its time: OnFlip with the
  // same frame follows when it is due. A window can prepare the picture
  // meanwhile, so that showing it at its time costs little and always the
  // same. Foreground thread, outside the lock.
  virtual void OnFlipAhead(const ScanFrame& frame) { (void)frame; }
  // One 1/70 s refresh of machine time passed, showing frame. Called from
  // whichever thread advances the machine, under the lock.
  virtual void OnRefresh(const ScanFrame& frame) { (void)frame; }
  virtual bool WantsFlips() const { return false; }
  virtual bool WantsRefreshes() const { return false; }
};

}  // namespace prism::platform
