#pragma once
#include <string>
#include <string_view>

namespace prism::platform {
// Text in code page 437, as DOS writes it, turned into UTF-8 for a modern
// terminal; CR LF (and a lone CR) become a newline.
std::string Cp437ToUtf8(std::string_view text);
}  // namespace prism::platform
