#include "player/xm_cells.h"

#include <array>

#include "player/command_code.h"

namespace prism::player {

namespace {

inline constexpr std::uint8_t kMaskFlag = 0x80;
inline constexpr std::uint8_t kMaskNote = 0x01;
inline constexpr std::uint8_t kMaskInstrument = 0x02;
inline constexpr std::uint8_t kMaskVolume = 0x04;
inline constexpr std::uint8_t kMaskEffect = 0x08;
inline constexpr std::uint8_t kMaskParameter = 0x10;

inline constexpr std::uint8_t kVolumeColumnBase = 0x10;

inline constexpr std::uint8_t kEffectArpeggio = 0x00;
inline constexpr std::uint8_t kEffectSetVolume = 0x0C;
inline constexpr std::uint8_t kEffectPatternBreak = 0x0D;
inline constexpr std::uint8_t kEffectExtended = 0x0E;
inline constexpr std::uint8_t kEffectSpeed = 0x0F;
inline constexpr std::uint8_t kEffectG = 0x10;
inline constexpr std::uint8_t kEffectK = 0x14;
inline constexpr std::uint8_t kEffectX = 0x21;
inline constexpr std::uint8_t kEffectZ = 0x23;

inline constexpr std::uint8_t kMaxVolume = 0x40;
inline constexpr std::uint8_t kFirstTempo = 0x20;
// Letters that need more than a table entry.
inline constexpr std::uint8_t kSpecial = 0xFE;

// Effects G..Z (10h..23h).
inline constexpr std::array<std::uint8_t, kEffectZ - kEffectG + 1> kLetterCommand = {
    kSetGlobalVolume,      // G
    kGlobalVolumeSlide,    // H
    kNoCommand,            // I
    kNoCommand,            // J
    kSpecial,              // K key off
    kSetEnvelopePosition,  // L
    kNoCommand,            // M
    kNoCommand,            // N
    kNoCommand,            // O
    kPanningSlide,         // P
    kNoCommand,            // Q
    kRetrigger,            // R
    kNoCommand,            // S
    kTremor,               // T
    kNoCommand,            // U
    kNoCommand,            // V
    kNoCommand,            // W
    kSpecial,              // X extra fine portamento
    kNoCommand,            // Y
    kNoCommand,            // Z
};

// The X sub-commands that exist: X1 up, X2 down.
inline constexpr std::uint8_t kXUp = 1;
inline constexpr std::uint8_t kXDown = 2;

std::uint8_t DecimalRow(std::uint8_t x) { return static_cast<std::uint8_t>((x >> 4) * 10 + (x & 0x0F)); }

}  // namespace

std::uint8_t XmNoteToNoteByte(std::uint8_t xm_note) {
  if (xm_note == kXmKeyOff) return kNoteOff;
  if (xm_note == 0 || xm_note > kXmKeyOff) return kNoNote;
  const std::uint8_t n = xm_note - 1;
  return static_cast<std::uint8_t>((n / 12) * 16 + n % 12);
}

std::size_t ReadXmNote(std::span<const std::uint8_t> data, std::size_t at, RowCell& cell) {
  cell = RowCell{};
  cell.command = kXmNoEffect;
  if (at >= data.size()) return data.size();
  std::uint8_t fields = kMaskNote | kMaskInstrument | kMaskVolume | kMaskEffect | kMaskParameter;
  if (data[at] & kMaskFlag) {
    fields = data[at];
    ++at;
  }
  // Each field that the data does not reach stays empty.
  const auto next = [&](std::uint8_t flag, auto store) {
    if (!(fields & flag)) return;
    if (at >= data.size()) return;
    store(data[at++]);
  };
  next(kMaskNote, [&](std::uint8_t v) { cell.note = XmNoteToNoteByte(v); });
  // Counted from 1 in the file; 0 (none) wraps to FFh.
  next(kMaskInstrument, [&](std::uint8_t v) { cell.instrument = static_cast<std::uint8_t>(v - 1); });
  // 10h..50h are volumes 0..40h, 60h..FFh the column's commands; 0 wraps to
  // F0h, which playback takes as nothing.
  next(kMaskVolume, [&](std::uint8_t v) { cell.volume = static_cast<std::uint8_t>(v - kVolumeColumnBase); });
  next(kMaskEffect, [&](std::uint8_t v) { cell.command = v; });
  next(kMaskParameter, [&](std::uint8_t v) { cell.parameter = v; });
  return at;
}

void ConvertXmCommand(RowCell& cell, bool speed_only) {
  const std::uint8_t effect = cell.command;
  std::uint8_t x = cell.parameter;
  std::uint8_t command = effect;
  if (effect == kXmNoEffect) {
    // Packing leaves effect 0 out, so a parameter alone is an arpeggio.
    command = x != 0 ? kArpeggio : kNoCommand;
  } else if (effect == kEffectArpeggio) {
    if (x == 0) command = kNoCommand;
  } else if (effect == kEffectExtended) {
    command = static_cast<std::uint8_t>(kExtended0 + (x >> 4));
    x &= 0x0F;
  } else if (effect >= kEffectG && effect <= kEffectZ) {
    command = kLetterCommand[effect - kEffectG];
    if (effect == kEffectK) {
      cell.note = kNoteOff;
      command = kNoCommand;
    } else if (effect == kEffectX) {
      const std::uint8_t sub = x >> 4;
      command = sub == kXUp ? kExtraFinePortamentoUp : sub == kXDown ? kExtraFinePortamentoDown : kNoCommand;
      x &= 0x0F;
    }
    if (command == kNoCommand) x = 0;
  } else if (effect > kEffectZ) {
    // Effects past Z are not defined.
    command = kNoCommand;
    x = 0;
  } else if (effect == kEffectSetVolume) {
    if (x > kMaxVolume) x = kMaxVolume;
    // The volume column wins; only an empty one takes the C value.
    if (cell.volume == kNoVolume) {
      cell.volume = x;
      command = kNoCommand;
      x = 0;
    }
  } else if (effect == kEffectPatternBreak) {
    x = DecimalRow(x);
  } else if (effect == kEffectSpeed) {
    command = (x >= kFirstTempo && !speed_only) ? kSetTempo : kSetSpeed;
  }
  // Every other effect (1..Bh) keeps its number and parameter; 8xx keeps
  // its full 0..255 pan.
  cell.command = command;
  cell.parameter = x;
}

}  // namespace prism::player
