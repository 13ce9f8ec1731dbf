// MOD cells into RowCells: the instrument and period fields, and every
// effect conversion with its parameter rewriting.

#include <gtest/gtest.h>

#include <cstdint>

#include "mod_builder.h"
#include "player/command_code.h"
#include "player/mod_cells.h"
#include "player/packed_row.h"

namespace prism::player {
namespace {

struct CommandCase {
  std::uint8_t effect;
  std::uint8_t parameter;
  std::uint8_t command;
  std::uint8_t converted;
  // Stays at this default in the table except for effect C, the one conversion expected to fill
  // the volume field.
  std::uint8_t volume = kNoVolume;
};

RowCell Convert(std::uint8_t effect, std::uint8_t parameter, bool speed_only = false) {
  RowCell cell;
  // The converter writes into a cell passed by reference, so a fresh one is made per call and
  // nothing carries over from the case before.
  ConvertModCommand(effect, parameter, speed_only, cell);
  return cell;
}

TEST(ModCells, EveryEffectConversion) {
  // Some values are rewritten. D reads its nibbles as decimal digits, so 45h gives 4 * 10 + 5 = 45
  // and 0Ah gives 10. E8 spreads a nibble over the pan range by 17: 7 gives 119 and 15 gives 255.
  // ED sets the top bit, so a delay of 0 is still stored as 80h. C is clamped, 50h to 64. Effects
  // 5 and 6 with parameter 0 become the plain tone portamento and vibrato.
  const CommandCase cases[] = {
      {0x0, 0x00, kNoCommand, 0},
      {0x0, 0x37, kArpeggio, 0x37},
      {0x1, 0x05, kPortamentoUp, 0x05},
      {0x2, 0x05, kPortamentoDown, 0x05},
      {0x3, 0x10, kTonePortamento, 0x10},
      {0x4, 0x48, kVibrato, 0x48},
      {0x5, 0x00, kTonePortamento, 0},
      {0x5, 0x01, kTonePortamentoVolumeSlide, 0x01},
      {0x6, 0x00, kVibrato, 0},
      {0x6, 0x20, kVibratoVolumeSlide, 0x20},
      {0x7, 0x33, kTremolo, 0x33},
      // 8: 00h..80h over 0..255, A4h (surround) as the middle, above 80h 0.
      {0x8, 0x40, kSetPan, 127},
      {0x8, 0x80, kSetPan, 255},
      {0x8, 0x00, kSetPan, 0},
      {0x8, 0xA4, kSetPan, 127},
      {0x8, 0x90, kSetPan, 0},
      {0x8, 0x81, kSetPan, 0},
      {0x9, 0x10, kSampleOffset, 0x10},
      {0xA, 0x0F, kVolumeSlide, 0x0F},
      {0xB, 0x03, kPositionJump, 0x03},
      {0xC, 0x20, kNoCommand, 0, 0x20},
      {0xC, 0x50, kNoCommand, 0, 64},
      {0xC, 0x00, kNoCommand, 0, 0},
      {0xD, 0x45, kPatternBreak, 45},
      {0xD, 0x0A, kPatternBreak, 10},
      {0xD, 0x00, kPatternBreak, 0},
      {0xF, 0x1F, kSetSpeed, 0x1F},
      {0xF, 0x20, kSetTempo, 0x20},
      {0xF, 0x00, kSetSpeed, 0},
      {0xE, 0x05, kExtended0, 5},
      {0xE, 0x12, kFinePortamentoUp, 2},
      {0xE, 0x23, kFinePortamentoDown, 3},
      {0xE, 0x31, kGlissandoControl, 1},
      {0xE, 0x42, kVibratoWaveform, 2},
      {0xE, 0x5F, kSetFineTune, 0x0F},
      {0xE, 0x63, kPatternLoop, 3},
      {0xE, 0x71, kTremoloWaveform, 1},
      {0xE, 0x87, kSetPan, 119},
      {0xE, 0x8F, kSetPan, 255},
      {0xE, 0x93, kRetrigger, 3},
      {0xE, 0xA4, kFineVolumeSlideUp, 4},
      {0xE, 0xB4, kFineVolumeSlideDown, 4},
      {0xE, 0xC5, kNoteCut, 5},
      {0xE, 0xD3, kNoteDelay, 0x83},
      {0xE, 0xD0, kNoteDelay, 0x80},
      {0xE, 0xE2, kPatternDelay, 2},
      {0xE, 0xF1, kExtendedF, 1},
  };
  for (const CommandCase& c : cases) {
    const RowCell cell = Convert(c.effect, c.parameter);
    // The casts to int make the stream print numbers; a std::uint8_t would come out as a
    // character.
    EXPECT_EQ(cell.command, c.command) << std::hex << int{c.effect} << " " << int{c.parameter};
    EXPECT_EQ(cell.parameter, c.converted) << std::hex << int{c.effect} << " " << int{c.parameter};
    EXPECT_EQ(cell.volume, c.volume) << std::hex << int{c.effect} << " " << int{c.parameter};
  }
}

TEST(ModCells, SpeedOnlyTurnsEveryFIntoSetSpeed) {
  // 1Fh is a speed without the flag as well; from 20h on the flag changes the result from tempo to
  // speed.
  for (std::uint8_t x : {std::uint8_t{0x1F}, std::uint8_t{0x20}, std::uint8_t{0x7D}, std::uint8_t{0xFF}}) {
    const RowCell cell = Convert(0xF, x, true);
    EXPECT_EQ(cell.command, kSetSpeed) << int{x};
    EXPECT_EQ(cell.parameter, x);
  }
}

TEST(ModCells, InstrumentAndPeriodFields) {
  struct Case {
    std::uint16_t period;
    std::uint8_t instrument;
    std::uint8_t note;
    std::uint8_t stored_instrument;
  };
  // A note holds the octave in its high nibble and the semitone in its low one, so doubling 428 to
  // 856 goes from 40h to 30h. Instruments are stored one lower, with 0 meaning none.
  const Case cases[] = {
      {428, 1, 0x40, 0},       {0, 0, kNoNote, kNoInstrument}, {856, 0x1F, 0x30, 0x1E},
      {1712, 0x10, 0x20, 0x0F}, {57, 0xFF, 0x6B, 0xFE},         {0xFFF, 2, 0x09, 1},
  };
  for (const Case& c : cases) {
    // Effect Ah shares a byte with the instrument's low nibble, so instrument 1Fh would show a
    // leak between the two.
    const auto bytes = testing::ModCellBytes(c.period, c.instrument, 0xA, 0x12);
    const RowCell cell = ConvertModCell(bytes, false);
    EXPECT_EQ(cell.note, c.note) << c.period;
    EXPECT_EQ(cell.instrument, c.stored_instrument) << int{c.instrument};
    EXPECT_EQ(cell.command, kVolumeSlide);
    EXPECT_EQ(cell.parameter, 0x12);
    EXPECT_EQ(cell.volume, kNoVolume);
  }
}

}  // namespace
}  // namespace prism::player
