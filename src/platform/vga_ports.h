#pragma once
#include <cstdint>

namespace prism::platform {
// VGA ports and the register indices that the show and the BIOS program.
inline constexpr std::uint16_t kAttributeIndex = 0x3C0;
inline constexpr std::uint16_t kMiscOutputWrite = 0x3C2;
inline constexpr std::uint16_t kSequencerIndex = 0x3C4;
inline constexpr std::uint16_t kSequencerData = 0x3C5;
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kGraphicsIndex = 0x3CE;
inline constexpr std::uint16_t kGraphicsData = 0x3CF;
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;

inline constexpr std::uint8_t kSeqMapMask = 0x02;
inline constexpr std::uint8_t kSeqMemoryMode = 0x04;
inline constexpr std::uint8_t kGcReadMapSelect = 0x04;
inline constexpr std::uint8_t kGcMode = 0x05;

inline constexpr std::uint8_t kCrtcMaxScanLine = 0x09;
inline constexpr std::uint8_t kCrtcCursorStart = 0x0A;
inline constexpr std::uint8_t kCrtcCursorEnd = 0x0B;
inline constexpr std::uint8_t kCrtcStartHigh = 0x0C;
inline constexpr std::uint8_t kCrtcStartLow = 0x0D;
inline constexpr std::uint8_t kCrtcCursorHigh = 0x0E;
inline constexpr std::uint8_t kCrtcCursorLow = 0x0F;
inline constexpr std::uint8_t kCrtcOffset = 0x13;
inline constexpr std::uint8_t kCrtcUnderline = 0x14;
inline constexpr std::uint8_t kCrtcModeControl = 0x17;

// Sequencer memory mode bits.
inline constexpr std::uint8_t kMemoryModeChain4 = 0x08;
// CRTC bits: 14h bit 6 doubleword addressing, 17h bit 6 byte (not word)
// addressing, 09h bit 7 double scan and bits 0-4 lines per row minus one.
inline constexpr std::uint8_t kUnderlineDoubleword = 0x40;
inline constexpr std::uint8_t kModeControlByteMode = 0x40;
inline constexpr std::uint8_t kMaxScanDoubleScan = 0x80;
inline constexpr std::uint8_t kMaxScanLinesMask = 0x1F;
// CRTC 0Ah bit 5 turns the text cursor off; bits 0-4 of 0Ah and 0Bh are its
// first and last dot rows within the character.
inline constexpr std::uint8_t kCursorOff = 0x20;
inline constexpr std::uint8_t kCursorRowMask = 0x1F;

// Mode 03h: 80 x 25 characters; each cell is a character and an attribute
// byte at B800:0000 (the attribute's low nibble the foreground colour, the
// next three bits the background).
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr std::uint8_t kTextAttributeNormal = 0x07;
}  // namespace prism::platform
