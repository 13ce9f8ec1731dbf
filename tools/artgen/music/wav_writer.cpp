/*
 * Turns a tracker sample into WAV bytes and writes bytes to disk. PlayAtMiddleC widens the 8-bit
 * data to 16-bit samples, WavImage puts the header in front of them, and WriteFileBytes stores the
 * result. Multi-byte fields go out low byte first, whatever the host's own order.
 */
#include "music/wav_writer.h"

#include <fstream>

namespace prism::artgen {
namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kFormatChunkBytes = 16;

void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void Append16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void AppendTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> WavImage(const std::vector<std::int16_t>& samples, std::uint32_t rate_hz) {
  std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  AppendTag(out, "RIFF");
  // Counts everything after this field: two samples make 4 data bytes, so 40 here in a file of 48.
  Append32(out, 4 + 8 + kFormatChunkBytes + 8 + data_bytes);
  AppendTag(out, "WAVE");
  AppendTag(out, "fmt ");
  Append32(out, kFormatChunkBytes);
  Append16(out, kPcmFormat);
  Append16(out, 1);
  Append32(out, rate_hz);
  // Bytes per second, and below it bytes per frame; both assume one channel of two bytes.
  Append32(out, rate_hz * 2);
  Append16(out, 2);
  Append16(out, kBitsPerSample);
  AppendTag(out, "data");
  Append32(out, data_bytes);
  for (std::int16_t s : samples) Append16(out, static_cast<std::uint16_t>(s));
  return out;
}

std::vector<std::int16_t> PlayAtMiddleC(const S3mSample& sample) {
  std::vector<std::int16_t> out;
  std::size_t wanted = sample.c2_speed;
  std::size_t i = 0;
  while (out.size() < wanted && i < sample.data.size()) {
    // Unsigned 8-bit to signed 16-bit: 80h is silence.
    out.push_back(static_cast<std::int16_t>((static_cast<int>(sample.data[i]) - 128) * 256));
    ++i;
    // The loop end is exclusive: a loop from 2 to 4 plays 0, 1, 2, 3, 2, 3. A sample without a
    // loop may fill less than the second.
    if (sample.looped && i >= sample.loop_end) i = sample.loop_begin;
  }
  return out;
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace prism::artgen
