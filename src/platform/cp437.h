#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace prism::platform {
// Text in code page 437, as DOS writes it, turned into UTF-8 for a modern
// terminal; CR LF (and a lone CR) become a newline.
std::string Cp437ToUtf8(std::string_view text);
// The character that byte shows on a PC's screen: bytes below 20h are the
// symbols of the video card's font (a smiling face at 01h, ...), not controls.
char32_t Cp437Glyph(std::uint8_t byte);
}  // namespace prism::platform
