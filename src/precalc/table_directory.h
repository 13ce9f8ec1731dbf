#pragma once
// What the precalculation leaves in the TableStore: nine tables at multiples
// of 100,000 bytes, every length even as an extended-memory move needs.

#include <array>
#include <cstdint>
#include <string_view>

namespace prism::precalc {

struct TableEntry {
  std::uint32_t offset;
  std::uint32_t length;
  std::string_view name;
  // The picture a person would look at: width x height bytes, row-major.
  std::uint16_t width;
  std::uint16_t height;
};

// The 256 x 256 tables come from 65,536-byte work buffers, but a move must be
// even and the table of record holds 65,535 bytes, so texels (254, 255) and
// (255, 255) stay behind.
inline constexpr std::uint32_t kSquareTableStoredBytes = 65'534;
inline constexpr std::uint32_t kScreenTableBytes = 64'000;
inline constexpr std::uint32_t kBumpLightBytes = 16'384;

inline constexpr TableEntry kSpotLightTable{0, kSquareTableStoredBytes, "SpotLightTable", 256, 256};
inline constexpr TableEntry kAngleTable{100'000, kScreenTableBytes, "AngleTable", 320, 200};
inline constexpr TableEntry kTunnelDepthTable{200'000, kScreenTableBytes, "TunnelDepthTable", 320, 200};
inline constexpr TableEntry kPlasmaTexture{300'000, kSquareTableStoredBytes, "PlasmaTexture", 256, 256};
inline constexpr TableEntry kNearTunnelDepthTable{400'000, kScreenTableBytes, "NearTunnelDepthTable", 320, 200};
inline constexpr TableEntry kReliefMap{500'000, kScreenTableBytes, "ReliefMap", 320, 200};
inline constexpr TableEntry kBumpLightTable{600'000, kBumpLightBytes, "BumpLightTable", 128, 128};
inline constexpr TableEntry kRadiusTable{700'000, kScreenTableBytes, "RadiusTable", 320, 200};
inline constexpr TableEntry kPetalDepthTable{800'000, kScreenTableBytes, "PetalDepthTable", 320, 200};

inline constexpr std::array<TableEntry, 9> kTableDirectory = {
    kSpotLightTable, kAngleTable,  kTunnelDepthTable, kPlasmaTexture,   kNearTunnelDepthTable,
    kReliefMap,      kBumpLightTable, kRadiusTable,   kPetalDepthTable,
};

// ScreenTable layout: the byte at row r, column c belongs to the point
// x = c - 160, y = r - 100.
inline constexpr std::int16_t kScreenLeft = -160;
inline constexpr std::int16_t kScreenRight = 159;
inline constexpr std::int16_t kScreenTop = -100;
inline constexpr std::int16_t kScreenBottom = 99;
inline constexpr std::uint16_t ScreenTableOffset(std::int16_t x, std::int16_t y) {
  return static_cast<std::uint16_t>((y - kScreenTop) * 320 + (x - kScreenLeft));
}

}  // namespace prism::precalc
