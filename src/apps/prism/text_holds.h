#pragma once
// How long the show's text screens stay in view, the same in the window, the
// recording and the page.

#include "platform/types.h"

namespace prism::apps {

// The opening screen stays a second after its last square, the closing one
// one and a half before the window closes or the recording ends: long
// enough to read what a 1990s machine showed for seconds.
inline constexpr platform::Ticks kOpeningTextHold = platform::kPitInputHz;
inline constexpr platform::Ticks kClosingTextHold = platform::kPitInputHz * 3 / 2;

}  // namespace prism::apps
