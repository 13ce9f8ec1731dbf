#pragma once

// Listening copies of the instruments: 16-bit mono PCM WAV files.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "music/s3m_writer.h"

namespace prism::artgen {

// The bytes of a WAV file holding the given samples.
std::vector<std::uint8_t> WavImage(const std::vector<std::int16_t>& samples, std::uint32_t rate_hz);

// One second of the sample as a tracker plays it at note C-4: looped
// samples go round their loop until the second is full.
std::vector<std::int16_t> PlayAtMiddleC(const S3mSample& sample);

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace prism::artgen
