/*
 * Matches signature text at fixed offsets in the header to pick the format, and reads the channel
 * count of a MOD out of the signature itself. Zero channels means no MOD signature, which lets the
 * later tests run.
 */
#include "player/format_detection.h"

#include <string_view>

#include "player/module_file.h"
#include "player/song_header.h"
#include "player/song_limits.h"

namespace prism::player {

namespace {

inline constexpr std::size_t kModSignatureAt = 1080;
inline constexpr std::size_t kS3mSignatureAt = 44;

bool BytesAre(std::span<const std::uint8_t> header, std::size_t at, std::string_view text) {
  // A header that ends inside the text is a mismatch, so later code may index the matched bytes.
  if (header.size() < at + text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (header[at + i] != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

std::uint16_t ModChannels(std::span<const std::uint8_t> header) {
  const std::size_t at = kModSignatureAt;
  if (BytesAre(header, at, "M.K.") || BytesAre(header, at, "M!K!") || BytesAre(header, at, "FLT4")) return 4;
  if (BytesAre(header, at, "OCTA")) return 8;
  std::uint16_t channels = 0;
  if (BytesAre(header, at + 1, "CHN")) {
    if (!IsDigit(header[at])) return 0;
    channels = header[at] - '0';
  } else if (BytesAre(header, at + 2, "CH")) {
    if (!IsDigit(header[at]) || !IsDigit(header[at + 1])) return 0;
    channels = static_cast<std::uint16_t>((header[at] - '0') * 10 + (header[at + 1] - '0'));
  }
  // 12CH gives 12; 33CH exceeds the limit and gives 0, as 00CH does, so the header may still match
  // S3M or XM.
  return channels <= kMaxChannels ? channels : 0;
}

}  // namespace

DetectedFormat DetectModuleFormat(std::span<const std::uint8_t> header) {
  if (header.size() >= kHeaderBufferBytes) {
    if (const std::uint16_t channels = ModChannels(header); channels != 0) return {kModModule, channels};
  }
  if (BytesAre(header, kS3mSignatureAt, "SCRM")) return {kS3mModule, 0};
  if (BytesAre(header, 0, "Extended Module:")) return {kXmModule, 0};
  return {};
}

}  // namespace prism::player
