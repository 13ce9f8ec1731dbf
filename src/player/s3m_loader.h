#pragma once
// The S3M loader: header, channel map, orders, parapointers and pan table;
// one InstrumentRecord (with a SampleRecord for a sample instrument) per
// instrument; every pattern unpacked into packed rows with its commands
// converted; the card reset; the sample data uploaded, unsigned to signed.
//
// Beyond what the original checked, everything read from the file is
// bounded before use: more than 128 instruments, more than 256 patterns,
// more than 256 orders kept, or a header tail longer than the HeaderBuffer
// give result 4; a packed pattern is unpacked only within its length; a
// parapointer of 0 names no pattern; the first failed read stops the load.

#include "player/module_file.h"

namespace prism::player {

void LoadS3m(LoadSession& session);

}  // namespace prism::player
