#include "player/mod_cells.h"

#include <algorithm>

#include "player/command_code.h"
#include "player/period_note_table.h"

namespace prism::player {

namespace {

inline constexpr std::uint8_t kEffectArpeggio = 0x0;
inline constexpr std::uint8_t kEffectTonePortaSlide = 0x5;
inline constexpr std::uint8_t kEffectVibratoSlide = 0x6;
inline constexpr std::uint8_t kEffectSetPan = 0x8;
inline constexpr std::uint8_t kEffectSetVolume = 0xC;
inline constexpr std::uint8_t kEffectPatternBreak = 0xD;
inline constexpr std::uint8_t kEffectExtended = 0xE;
inline constexpr std::uint8_t kEffectSpeed = 0xF;

inline constexpr std::uint8_t kExtendedSetPan = 0x8;
inline constexpr std::uint8_t kExtendedNoteDelay = 0xD;
// Marks the MOD form of the note delay for the command that plays it.
inline constexpr std::uint8_t kModNoteDelayMark = 0x80;

inline constexpr std::uint8_t kMaxVolume = 64;
inline constexpr std::uint8_t kFirstTempo = 0x20;

// A 00h..80h pan (A4h is a surround marker, taken as the middle) spread
// over 0..255.
std::uint8_t ModPanToFullRange(std::uint8_t x) {
  if (x == 0xA4) x = 0x40;
  if (x > 0x80) x = 0;
  return static_cast<std::uint8_t>((std::uint32_t{x} * 510) / 256);
}

// The break row is written in decimal digits: 45h means row 45.
std::uint8_t DecimalRow(std::uint8_t x) { return static_cast<std::uint8_t>((x >> 4) * 10 + (x & 0x0F)); }

}  // namespace

void ConvertModCommand(std::uint8_t effect, std::uint8_t parameter, bool speed_only, RowCell& cell) {
  std::uint8_t command = effect;
  std::uint8_t x = parameter;
  switch (effect) {
    case kEffectArpeggio:
      if (x == 0) command = kNoCommand;
      break;
    case kEffectExtended: {
      const std::uint8_t sub = x >> 4;
      const std::uint8_t y = x & 0x0F;
      if (sub == kExtendedSetPan) {
        command = kSetPan;
        x = static_cast<std::uint8_t>(y * 17);
      } else {
        command = static_cast<std::uint8_t>(kExtended0 + sub);
        x = sub == kExtendedNoteDelay ? static_cast<std::uint8_t>(y + kModNoteDelayMark) : y;
      }
      break;
    }
    case kEffectTonePortaSlide:
      // Without a slide it is a plain tone portamento.
      if (x == 0) command = kTonePortamento;
      break;
    case kEffectVibratoSlide:
      if (x == 0) command = kVibrato;
      break;
    case kEffectSetVolume:
      cell.volume = std::min(x, kMaxVolume);
      command = kNoCommand;
      x = 0;
      break;
    case kEffectPatternBreak:
      x = DecimalRow(x);
      break;
    case kEffectSetPan:
      command = kSetPan;
      x = ModPanToFullRange(x);
      break;
    case kEffectSpeed:
      command = (x >= kFirstTempo && !speed_only) ? kSetTempo : kSetSpeed;
      break;
    default:
      break;
  }
  cell.command = command;
  cell.parameter = x;
}

RowCell ConvertModCell(std::span<const std::uint8_t, kModCellBytes> bytes, bool speed_only) {
  RowCell cell;
  const auto period = static_cast<std::uint16_t>(((bytes[0] & 0x0F) << 8) | bytes[1]);
  cell.note = ModPeriodToNote(period);
  // Counted from 1 in the file; 0 (none) wraps to FFh.
  const auto instrument = static_cast<std::uint8_t>((bytes[0] & 0xF0) | (bytes[2] >> 4));
  cell.instrument = static_cast<std::uint8_t>(instrument - 1);
  ConvertModCommand(bytes[2] & 0x0F, bytes[3], speed_only, cell);
  return cell;
}

}  // namespace prism::player
