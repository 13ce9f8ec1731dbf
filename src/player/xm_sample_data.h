#pragma once
// XM sample data: delta-coded 8-bit bytes or 16-bit little-endian words,
// read through the 64 KB scratch buffer one piece at a time, decoded in
// place, narrowed to high bytes for a 16-bit sample kept as 8-bit, and
// uploaded up to the sample's PlayEnd.

#include <cstdint>
#include <span>

#include "player/module_file.h"

namespace prism::player {

// Delta decoding in place: each value is the previous decoded one plus the
// stored difference, wrapping at 8 or 16 bits. `previous` carries the last
// decoded value from one piece into the next. A 16-bit piece of odd size
// leaves its last byte as it is.
void DecodeDelta8(std::span<std::uint8_t> data, std::uint8_t& previous);
void DecodeDelta16(std::span<std::uint8_t> data, std::uint16_t& previous);

// Keeps the high byte of each decoded 16-bit word, packed to the front:
// `bytes` bytes of words give bytes / 2 bytes.
void NarrowToHighBytes(std::span<std::uint8_t> data, std::uint32_t bytes);

// What the loader knows of one sample when its data comes up.
struct XmSampleData {
  std::uint32_t file_bytes = 0;      // the data's length in the file
  std::uint32_t upload_bytes = 0;    // of the file's data, the part up to PlayEnd
  std::uint32_t card_address = 0;    // where the upload starts
  std::uint8_t width = 0;            // SampleWidth after placement
  bool placed = false;               // false: read and decoded, not uploaded
};

// Reads the sample's data from the file position reached and uploads it.
// False when a read failed (recorded in the session).
bool LoadXmSampleData(LoadSession& session, const XmSampleData& sample);

}  // namespace prism::player
