/*
 * Streams 16-bit stereo samples to disk behind a 44-byte header whose sizes are known only at the
 * end. Open writes the header with zero sizes, the write calls append samples and count frames,
 * and Close seeks back to put the real sizes in. A failed write sticks in failed_, so later writes
 * are refused and Close reports it. Destruction without Close leaves the sizes at zero.
 */
#include "platform/host/headless/wav_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace prism::host {

namespace {

constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerFrame = kChannels * 2;
constexpr std::uint32_t kHeaderBytes = 44;

// Shifting puts the low byte first whatever the host's byte order.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, kHeaderBytes> Header(std::uint32_t rate_hz, std::uint32_t data_bytes) {
  std::array<std::uint8_t, kHeaderBytes> h{};
  std::copy_n("RIFF", 4, h.begin());
  // The RIFF size leaves out its own first 8 bytes: 100 frames are 400 data bytes, giving 436
  // here.
  Put32(&h[4], data_bytes + kHeaderBytes - 8);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], kChannels);
  Put32(&h[24], rate_hz);
  Put32(&h[28], rate_hz * kBytesPerFrame);
  Put16(&h[32], kBytesPerFrame);
  Put16(&h[34], 16);
  std::copy_n("data", 4, h.begin() + 36);
  Put32(&h[40], data_bytes);
  return h;
}

}  // namespace

WavFile::~WavFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool WavFile::Open(const std::filesystem::path& path, std::uint32_t rate_hz) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  // The header is written twice: now with sizes of 0, at Close with the
  // real ones.
  const auto header = Header(rate_hz, 0);
  failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  rate_hz_ = rate_hz;
  return !failed_;
}

bool WavFile::Write(const std::int16_t* frames, std::size_t frame_count) {
  if (file_ == nullptr || failed_) return false;
  if (frame_count == 0) return true;
  static_assert(std::endian::native == std::endian::little, "WAV samples are written in host order");
  if (std::fwrite(frames, kBytesPerFrame, frame_count, file_) != frame_count) failed_ = true;
  frames_ += frame_count;
  return !failed_;
}

bool WavFile::WriteSilence(std::size_t frame_count) {
  // Silence goes out in blocks of at most 1,024 frames: 2,500 frames take writes of 1,024, 1,024
  // and 452.
  static const std::array<std::int16_t, 2 * 1024> kSilence{};
  while (frame_count > 0) {
    const std::size_t n = std::min<std::size_t>(frame_count, kSilence.size() / 2);
    if (!Write(kSilence.data(), n)) return false;
    frame_count -= n;
  }
  return true;
}

bool WavFile::Close() {
  if (file_ == nullptr) return false;
  // The 32-bit sizes of the format end a little under 4 GB (6.7 hours).
  const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;
  const std::uint64_t data_bytes = frames_ * kBytesPerFrame;
  if (data_bytes > limit) failed_ = true;
  // Capping keeps the cast and Header's addition of 36 from wrapping past 32 bits.
  const auto header = Header(rate_hz_, static_cast<std::uint32_t>(std::min(data_bytes, limit)));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    failed_ = true;
  }
  // fclose flushes buffered data, so a full disk may show up only here.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace prism::host
