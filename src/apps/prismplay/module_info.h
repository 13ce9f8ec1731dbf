#pragma once
// --info: what a loaded module holds, as text or as JSON.

#include <cstdio>
#include <string>

#include "apps/prismplay/song_measure.h"

namespace prism::prismplay {

// The loaded module's information; file is the host file it came from (its
// header and size are read again for the tracker's name), measure its
// length when known.
void PrintModuleInfo(std::FILE* out, const std::string& file, const SongMeasure* measure, bool json);

// The loaded module's title, and the tracker that saved file.
std::string ModuleTitle();
std::string ModuleTracker(const std::string& file);

// "m:ss.t", as lengths and positions are shown.
std::string FormatSeconds(double seconds);
// The module type's short name: MOD, S3M, XM.
const char* ModuleTypeName(std::uint8_t type);

}  // namespace prism::prismplay
