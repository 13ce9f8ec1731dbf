#pragma once
#include "platform/types.h"

namespace prism::platform {

// A device with its own sense of time. The machine runs every device up to
// the moment of each event (an interrupt falls due, a port is accessed), so
// a device acts at the exact machine time at which things happen to it.
class ClockedDevice {
 public:
  virtual ~ClockedDevice() = default;
  // The next machine time at which the device needs to act, or kNever.
  virtual Ticks NextEventTime() const = 0;
  // Brings the device up to machine time now (never earlier than the last
  // call); it acts on every event due by then.
  virtual void RunUntil(Ticks now) = 0;
  // True for a device that brings itself up to machine time before every
  // access from outside (ports, DMA). The machine then runs it only at its
  // own events and at the end of every advance, not at every other
  // device's: the sound card makes its frames in longer runs. Asked once,
  // when the device joins the machine.
  virtual bool CatchesUpOnAccess() const { return false; }
};

}  // namespace prism::platform
