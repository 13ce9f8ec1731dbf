#pragma once
// The one-line status of live playback: order, pattern, row, speed, tempo,
// time and a level meter per channel.

#include <string>

namespace prism::prismplay {

std::string StatusLine();

}  // namespace prism::prismplay
