#pragma once
// The text mode's font from a Linux console font (PSF 1 or 2, gzip
// compressed or not), as Debian's console-setup installs them: 8 x 16 glyphs
// put in code page 437 order through the font's Unicode table.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/text_font.h"

namespace prism::host {

// The fonts tried, best first: full VGA-style glyph sets of 8 x 16 dots.
inline constexpr const char* kConsoleFontPaths[] = {
    "/usr/share/consolefonts/Uni2-VGA16.psf.gz",
    "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
    "/usr/share/consolefonts/Uni1-VGA16.psf.gz",
};

// Null, and error set (naming the file and the reason), when the file is
// missing or is not an 8 x 16 console font.
std::shared_ptr<const platform::TextFont> LoadConsoleFont(const std::filesystem::path& path, std::string& error);
// The first of kConsoleFontPaths that loads; null, and error set, if none.
std::shared_ptr<const platform::TextFont> LoadDefaultConsoleFont(std::string& error);

}  // namespace prism::host
