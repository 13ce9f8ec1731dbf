#pragma once
// The text mode's font from a Linux console font (PSF 1 or 2, gzip
// compressed or not), as Debian's console-setup installs them: 8 x 16 glyphs
// put in code page 437 order through the font's Unicode table.
//
// Built with PRISM_CONSOLE_FONT_PLAIN (the web edition, which has no zlib),
// only uncompressed fonts are read, and the fonts tried are the same ones
// without ".gz": the web build unpacks one and embeds it at that path.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/text_font.h"

namespace prism::host {

#ifdef PRISM_CONSOLE_FONT_PLAIN
#define PRISM_CONSOLE_FONT_SUFFIX ".psf"
#else
#define PRISM_CONSOLE_FONT_SUFFIX ".psf.gz"
#endif

// The fonts tried, best first: full VGA-style glyph sets of 8 x 16 dots.
inline constexpr const char* kConsoleFontPaths[] = {
    "/usr/share/consolefonts/Uni2-VGA16" PRISM_CONSOLE_FONT_SUFFIX,
    "/usr/share/consolefonts/Lat15-VGA16" PRISM_CONSOLE_FONT_SUFFIX,
    "/usr/share/consolefonts/Uni1-VGA16" PRISM_CONSOLE_FONT_SUFFIX,
};

// Null, and error set (naming the file and the reason), when the file is
// missing or is not an 8 x 16 console font.
std::shared_ptr<const platform::TextFont> LoadConsoleFont(const std::filesystem::path& path, std::string& error);
// The first of kConsoleFontPaths that loads; null, and error set, if none.
std::shared_ptr<const platform::TextFont> LoadDefaultConsoleFont(std::string& error);

}  // namespace prism::host
