#include "player/xm_sample_data.h"

#include <algorithm>

#include "player/instrument_records.h"
#include "player/sample_upload.h"
#include "player/scratch_buffer.h"

namespace prism::player {

namespace {

// One piece fills the scratch buffer.
inline constexpr std::uint32_t kPieceBytes = kScratchBytes;

}  // namespace

void DecodeDelta8(std::span<std::uint8_t> data, std::uint8_t& previous) {
  for (std::uint8_t& byte : data) {
    // Wraps at 256 on purpose: the deltas are stored modulo 256.
    previous = static_cast<std::uint8_t>(previous + byte);
    byte = previous;
  }
}

void DecodeDelta16(std::span<std::uint8_t> data, std::uint16_t& previous) {
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto delta = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
    // Wraps at 65,536 on purpose.
    previous = static_cast<std::uint16_t>(previous + delta);
    data[i] = static_cast<std::uint8_t>(previous & 0xFF);
    data[i + 1] = static_cast<std::uint8_t>(previous >> 8);
  }
}

void NarrowToHighBytes(std::span<std::uint8_t> data, std::uint32_t bytes) {
  const std::uint32_t words = std::min<std::uint32_t>(bytes, static_cast<std::uint32_t>(data.size())) / 2;
  // Front to back in place: output i is read from 2i + 1, never behind it.
  for (std::uint32_t i = 0; i < words; ++i) data[i] = data[2 * i + 1];
}

bool LoadXmSampleData(LoadSession& session, const XmSampleData& sample) {
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  std::uint8_t previous8 = 0;
  std::uint16_t previous16 = 0;
  std::uint32_t file_left = sample.file_bytes;
  std::uint32_t upload_left = sample.upload_bytes;
  std::uint32_t address = sample.card_address;
  while (file_left > 0) {
    const std::uint32_t piece = std::min(file_left, kPieceBytes);
    const std::span<std::uint8_t> data = scratch.first(piece);
    if (!session.Read(data)) return false;
    file_left -= piece;
    if (sample.width == kEightBit) {
      DecodeDelta8(data, previous8);
    } else {
      DecodeDelta16(data, previous16);
    }
    // Data past PlayEnd (after a loop's end) is decoded on but not kept.
    const std::uint32_t n = std::min(upload_left, piece);
    upload_left -= n;
    std::uint32_t count = n;
    if (sample.width == kSixteenBitAsEight) {
      NarrowToHighBytes(data, n);
      count = n / 2;
    }
    if (sample.placed && count != 0) {
      UploadSample(address, count, sample.width == kSixteenBit, false);
      address += count;
    }
  }
  return true;
}

}  // namespace prism::player
