#include "player/s3m_commands.h"

#include "player/command_code.h"

namespace prism::player {

std::array<std::uint8_t, kMaxChannels> ConversionMemory{};

void ClearConversionMemory() { ConversionMemory.fill(0); }

namespace {

// Letters whose conversion depends on the parameter or its memory.
inline constexpr std::uint8_t kSpecial = 0xFE;

inline constexpr std::array<std::uint8_t, kS3mLetterCount> kLetterCommand = {
    kSetSpeed,                   // A
    kPositionJump,               // B
    kSpecial,                    // C pattern break, decimal row
    kSpecial,                    // D volume slides
    kSpecial,                    // E portamento down
    kSpecial,                    // F portamento up
    kTonePortamento,             // G
    kVibrato,                    // H
    kTremor,                     // I
    kArpeggio,                   // J
    kVibratoVolumeSlide,         // K
    kTonePortamentoVolumeSlide,  // L
    kNoCommand,                  // M
    kNoCommand,                  // N
    kSampleOffset,               // O
    kNoCommand,                  // P
    kRetrigger,                  // Q
    kTremolo,                    // R
    kSpecial,                    // S sub-commands
    kSetTempo,                   // T
    kFineVibrato,                // U
    kSetGlobalVolume,            // V
    kNoCommand,                  // W
    kSpecial,                    // X pan
    kNoCommand,                  // Y
    kSpecial,                    // Z pan
};

// S sub-commands by the parameter's high nibble.
inline constexpr std::array<std::uint8_t, 16> kSubCommand = {
    kExtended0,         // S0x
    kGlissandoControl,  // S1x
    kSetFineTune,       // S2x
    kVibratoWaveform,   // S3x
    kTremoloWaveform,   // S4x
    kNoCommand,         // S5x
    kNoCommand,         // S6x
    kNoCommand,         // S7x
    kSpecial,           // S8x pan
    kNoCommand,         // S9x
    kNoCommand,         // SAx
    kPatternLoop,       // SBx
    kNoteCut,           // SCx
    kNoteDelay,         // SDx
    kPatternDelay,      // SEx
    kExtendedF,         // SFx
};

std::uint8_t HighNibble(std::uint8_t x) { return static_cast<std::uint8_t>(x >> 4); }
std::uint8_t LowNibble(std::uint8_t x) { return static_cast<std::uint8_t>(x & 0x0F); }

// E and F: up to DFh a plain slide, E0h..EFh extra fine, F0h..FFh fine.
void ConvertPortamento(std::uint8_t memory, std::uint8_t plain, std::uint8_t extra_fine, std::uint8_t fine,
                       RowCell& cell) {
  if (memory <= 0xDF) {
    cell.command = plain;
  } else if (memory <= 0xEF) {
    cell.command = extra_fine;
    cell.parameter = LowNibble(cell.parameter);
  } else {
    cell.command = fine;
    cell.parameter = LowNibble(cell.parameter);
  }
}

void ConvertVolumeSlide(std::uint8_t memory, RowCell& cell) {
  std::uint8_t& x = cell.parameter;
  if (memory != 0xF0 && memory != 0x0F && LowNibble(memory) == 0x0F) {
    // DxF: fine slide up by x.
    cell.command = kFineVolumeSlideUp;
    x = HighNibble(x);
  } else if (memory != 0xF0 && memory != 0x0F && HighNibble(memory) == 0x0F) {
    // DFx: fine slide down by x.
    cell.command = kFineVolumeSlideDown;
    x = LowNibble(x);
  } else {
    // D0F and DF0 are plain slides; a plain slide down keeps only its low
    // nibble, a plain slide up keeps the whole byte.
    cell.command = kVolumeSlide;
    if (LowNibble(x) != 0) x = LowNibble(x);
  }
}

void ConvertSubCommand(std::uint8_t memory, RowCell& cell) {
  std::uint8_t& x = cell.parameter;
  if (x == 0) x = memory;
  const std::uint8_t sub = HighNibble(x);
  cell.command = kSubCommand[sub];
  x = LowNibble(x);
  if (sub == 0x0B) {
    // Bit 7 marks the S3M form of the pattern loop.
    x = static_cast<std::uint8_t>(x + 0x80);
  } else if (sub == 0x08) {
    cell.command = kSetPan;
    x = static_cast<std::uint8_t>(x * 17);
  }
}

}  // namespace

void ConvertS3mCommand(std::uint8_t channel, RowCell& cell) {
  const std::uint8_t letter = cell.command;
  std::uint8_t& x = cell.parameter;
  if (x != 0) ConversionMemory[channel] = x;
  const std::uint8_t memory = ConversionMemory[channel];
  // 7Fh and the indices past Z are no command; the parameter stays.
  if (letter >= kS3mLetterCount) {
    cell.command = kNoCommand;
    return;
  }
  cell.command = kLetterCommand[letter];
  switch (letter) {
    case S3mLetter('H'):
      if (LowNibble(x) == 0) x = 0;
      break;
    case S3mLetter('C'):
      cell.command = kPatternBreak;
      x = static_cast<std::uint8_t>(HighNibble(x) * 10 + LowNibble(x));
      break;
    case S3mLetter('D'):
      ConvertVolumeSlide(memory, cell);
      break;
    case S3mLetter('E'):
      ConvertPortamento(memory, kPortamentoDown, kExtraFinePortamentoDown, kFinePortamentoDown, cell);
      break;
    case S3mLetter('F'):
      ConvertPortamento(memory, kPortamentoUp, kExtraFinePortamentoUp, kFinePortamentoUp, cell);
      break;
    case S3mLetter('S'):
      ConvertSubCommand(memory, cell);
      break;
    case S3mLetter('X'):
      // 0..80h is left to right, A4h is surround (taken as the centre),
      // anything else above 80h is taken as hard left.
      if (x == 0xA4) {
        x = 0x40;
      } else if (x > 0x80) {
        x = 0;
      }
      x = static_cast<std::uint8_t>((x * 510) / 256);
      cell.command = kSetPan;
      break;
    case S3mLetter('Z'):
      cell.command = kSetPan;
      x = static_cast<std::uint8_t>((x * 17) % 256);
      break;
    default:
      break;
  }
}

void ConvertS3mRow() {
  for (std::uint8_t channel = 0; channel < kMaxChannels; ++channel) ConvertS3mCommand(channel, RowBuffer[channel]);
}

}  // namespace prism::player
