#pragma once
// The wait that keeps a white frame on screen for two row changes of the
// music.

namespace prism::scenes {

// RowChangeCount := 0, then polls CountRowChanges until it returns more
// than 1. Between polls the machine idles until its next interrupt, and
// Escape is checked: on the original the loop spun with Escape unheard, but
// a wait that only the music can end must neither burn a core nor hold the
// viewer when the music cannot move on.
void WaitForTwoRowChanges();

}  // namespace prism::scenes
