#pragma once
// The BIOS services the program calls, and the BIOS's own handlers of the
// timer and keyboard interrupts that it replaces.

#include <cstdint>
#include <string_view>

#include "platform/types.h"
#include "platform/xms.h"

namespace prism::platform {

class Vga;

// INT 10h: function 00h sets a video mode (03h text, 13h graphics).
void Int10(Registers& regs);
// INT 10h function 0Eh, the teletype that DOS writes its console through:
// characters at the cursor in mode 03h (CR, LF, BS and BEL act), wrapping
// at the line's end and scrolling at the screen's. Under the machine lock.
void BiosTeletype(Vga& vga, std::string_view cp437);
// INT 2Fh: the multiplex interrupt, through which the XMS driver is found.
void Int2F(Registers& regs);
// A far call to an entry that a service handed out (the XMS driver's); the
// move record stands for the structure at DS:SI.
void CallFar(FarPointer entry, Registers& regs, const XmsMoveRecord* move = nullptr);

// The BIOS data area's tick count at 0040:006Ch, as the BIOS timer handler
// keeps it.
std::uint32_t BiosTickCount();
// Times the BIOS keyboard handler saw Ctrl-Alt-Del (and would have rebooted).
std::uint32_t BiosRebootRequests();
// Keys the BIOS keyboard handler took (make codes it would have buffered).
std::uint32_t BiosKeysTaken();

// Puts the BIOS's handlers into the vector table, as at boot.
void InstallBiosHandlers();

}  // namespace prism::platform
