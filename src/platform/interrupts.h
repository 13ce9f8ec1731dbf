#pragma once
// The CPU side of interrupts: the vector table, and cli/sti.
//
// Handlers are ordinary functions. The machine calls the handler of a vector
// when the interrupt controllers let its IRQ through and interrupts are
// enabled; a handler "chains" by calling the vector it saved. A handler runs
// under the machine lock, so a foreground section with interrupts disabled
// and a handler never overlap.

#include <cstdint>

namespace prism::platform {

using InterruptHandler = void (*)();

// cli and sti. They nest: interrupts come back on when every DisableInterrupts
// has been matched.
void DisableInterrupts();
void EnableInterrupts();

// A critical section that can be found with grep.
class InterruptsOff {
 public:
  InterruptsOff() { DisableInterrupts(); }
  ~InterruptsOff() { EnableInterrupts(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;
};

// The CPU's HLT: waits for the next interrupt. In virtual time it advances
// the machine to the next interrupt; with a real-time clock it sleeps until
// one has been handled.
void Idle();

}  // namespace prism::platform
