#pragma once
// Units of the emulated PC that every device shares.

#include <cstdint>
#include <limits>

namespace prism::platform {

// Machine time is counted in input clocks of the interval timer: the one
// oscillator every other rate of the machine is measured against.
using Ticks = std::uint64_t;
inline constexpr std::uint32_t kPitInputHz = 1'193'182;
inline constexpr Ticks kNever = std::numeric_limits<Ticks>::max();

// The VGA refreshes the 400-line modes 70 times a second.
inline constexpr std::uint32_t kRefreshHz = 70;

// A real-mode far address: 16-bit segment and 16-bit offset.
struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  // Physical address, 20 bits: segment x 16 + offset, wrapping at 1 MB as an
  // 8086 without the A20 line does.
  constexpr std::uint32_t Linear() const {
    return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFFu;
  }
  constexpr bool IsNull() const { return segment == 0 && offset == 0; }
  // As a 32-bit value in memory: offset word first, segment word second.
  constexpr std::uint32_t Packed() const { return (std::uint32_t{segment} << 16) | offset; }
  static constexpr FarPointer FromPacked(std::uint32_t packed) {
    return {static_cast<std::uint16_t>(packed >> 16), static_cast<std::uint16_t>(packed & 0xFFFFu)};
  }
  friend constexpr bool operator==(FarPointer, FarPointer) = default;
};

// The registers that the software interrupts and the XMS driver entry read and
// write. Only the general registers and the segment registers that those
// services use are kept.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
};

}  // namespace prism::platform
