#pragma once
// Browser keys as USB HID usages: a KeyboardEvent's code names the physical
// key (KeyA, ArrowUp, NumpadEnter), whatever the layout, which is what a
// PC keyboard's scan codes name too. The scan code table takes it from here.

#include <cstdint>
#include <string_view>

namespace prism::host {

// The usage of the key that code names; 0 for a code the PC keyboard lacks.
std::uint16_t UsbUsageForDomCode(std::string_view code);

}  // namespace prism::host
