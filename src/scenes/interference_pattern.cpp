#include "scenes/interference_pattern.h"

#include <array>

#include "scenes/wave_tables.h"

namespace prism::scenes {

namespace {

constexpr int kRows = platform::kChunkyHeight;
constexpr int kColumns = platform::kChunkyWidth;
// Indices x + y run up to 320 + 199.
constexpr int kDiagonalTerms = kColumns + kRows;
constexpr std::uint16_t kHighestPhase = kWaveTableEntries - 1 - kColumns;

std::uint8_t Low(std::int8_t value) { return static_cast<std::uint8_t>(value); }

}  // namespace

void AddInterferencePattern(platform::ChunkyBuffer& accumulation, std::uint16_t p) {
  // Only the low 8 bits of the sum matter, so it splits into byte sums that
  // wrap alike: the terms in x + y, in x alone and in y alone (with the
  // constant ones). Three reads a pixel instead of eleven, same bytes.
  if (p > kHighestPhase) return;
  const WaveTable& a = WaveTables.sine;
  const WaveTable& b = WaveTables.cosine;

  std::array<std::uint8_t, kDiagonalTerms> diagonal;
  for (int n = 0; n < kDiagonalTerms; ++n) diagonal[n] = static_cast<std::uint8_t>(Low(a[n]) + Low(b[n]));
  // Column terms for x = 1 to 320, kept at x - 1 so they line up with the
  // accumulation byte they decide.
  std::array<std::uint8_t, kColumns> column;
  for (int x = 1; x <= kColumns; ++x) {
    column[x - 1] = static_cast<std::uint8_t>(Low(a[x]) + Low(a[p + x]) + Low(b[p + x]));
  }
  const auto constant = static_cast<std::uint8_t>(Low(a[p]) + Low(b[p]));

  std::uint8_t* row_bytes = accumulation.data();
  for (int y = 0; y < kRows; ++y, row_bytes += kColumns) {
    const auto row = static_cast<std::uint8_t>(constant + Low(b[y]) + Low(b[y + p]) + Low(a[y]) + Low(a[y + p]));
    // diagonal[x + y] for x from 1: starts one past y.
    const std::uint8_t* along = diagonal.data() + y + 1;
    for (int i = 0; i < kColumns; ++i) {
      const auto s = static_cast<std::uint8_t>(along[i] + column[i] + row);
      // 0 or 26 from bit 7 without a branch.
      row_bytes[i] = static_cast<std::uint8_t>(row_bytes[i] + ((s >> 7) * kInterferenceHit));
    }
  }
}

}  // namespace prism::scenes
