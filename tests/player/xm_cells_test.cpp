// XM notes into RowCells: the packed and full note forms, the note,
// instrument and volume renumbering, and every command conversion.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/command_code.h"
#include "player/packed_row.h"
#include "player/xm_cells.h"

namespace prism::player {
namespace {

// Runs the two steps in the order they depend on: ReadXmNote fills the cell with the raw effect
// number, which ConvertXmCommand then replaces. The position check demands that the whole vector
// is one note, so a reader that stops early or runs on fails here even if the cell is right.
RowCell ReadAndConvert(const std::vector<std::uint8_t>& bytes, bool speed_only = false) {
  RowCell cell;
  EXPECT_EQ(ReadXmNote(bytes, 0, cell), bytes.size());
  ConvertXmCommand(cell, speed_only);
  return cell;
}

TEST(XmCells, PackedAndFullNotes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    RowCell cell;
  };
  // Instruments count from 1 in the file and from 0 in the cell, and the volume byte is lowered by
  // 10h with wrap-around: 50h becomes 40h and 00h becomes F0h. A volume byte of 0 that is present
  // therefore differs from one left out, which gives kNoVolume.
  const Case cases[] = {
      {{0x80}, RowCell{}},
      {{0x81, 0x31}, RowCell{0x40, kNoInstrument, kNoCommand, 0, kNoVolume}},
      {{0x83, 0x61, 0x01}, RowCell{kNoteOff, 0, kNoCommand, 0, kNoVolume}},
      {{0x82, 0x00}, RowCell{}},
      {{0x84, 0x00}, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0xF0}},
      {{0x84, 0x10}, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0x00}},
      {{0x84, 0x50}, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0x40}},
      {{0x84, 0x60}, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0x50}},
      {{0x84, 0xFF}, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0xEF}},
      // A parameter without an effect byte is an arpeggio (effect 0 was
      // left out by the packing).
      {{0x90, 0x37}, RowCell{kNoNote, kNoInstrument, kArpeggio, 0x37, kNoVolume}},
      {{0x88, 0x01}, RowCell{kNoNote, kNoInstrument, kPortamentoUp, 0, kNoVolume}},
      {{49, 2, 0x40, 0x0C, 0x20}, RowCell{0x40, 1, kSetVolume, 0x20, 0x30}},
      {{0, 0, 0, 0, 0}, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0xF0}},
      {{96, 128, 0x20, 0x0A, 0x0F}, RowCell{0x7B, 127, kVolumeSlide, 0x0F, 0x10}},
  };
  for (const Case& c : cases) {
    const RowCell cell = ReadAndConvert(c.bytes);
    EXPECT_EQ(cell, c.cell) << std::hex << int{c.bytes[0]} << " " << int{c.bytes.back()};
  }
}

TEST(XmCells, NoteNumbers) {
  struct Case {
    std::uint8_t xm;
    std::uint8_t note;
  };
  // Note n becomes the octave in the high nibble and the semitone in the low one, both taken from
  // n - 1. So 49 gives 48 = 4 x 12 + 0 and 40h, and 96 gives 95 = 7 x 12 + 11 and 7Bh. 97 is
  // key-off, and higher numbers count as no note.
  const Case cases[] = {{0, kNoNote},  {1, 0x00},  {12, 0x0B},    {13, 0x10},    {49, 0x40},   {96, 0x7B},
                        {97, kNoteOff}, {98, kNoNote}, {127, kNoNote}, {200, kNoNote}, {255, kNoNote}};
  for (const Case& c : cases) {
    EXPECT_EQ(XmNoteToNoteByte(c.xm), c.note) << int{c.xm};
    // The same numbers go through the packed reader as well, to show that it uses the conversion
    // checked directly above.
    EXPECT_EQ(ReadAndConvert({0x81, c.xm}).note, c.note) << int{c.xm};
  }
}

TEST(XmCells, EveryCommandConversion) {
  struct Case {
    std::uint8_t effect;
    std::uint8_t parameter;
    std::uint8_t command;
    std::uint8_t converted;
  };
  // Some parameters change with the command. A pattern break reads its digits as decimal, so 45h
  // is 45 and 0Ah is 0 x 10 + 10. F below 20h is a speed and from there on a tempo. E and 21h
  // choose by the high nibble and keep the low one. An effect that has no command here must also
  // lose its parameter.
  const Case cases[] = {
      {0x00, 0x00, kNoCommand, 0},
      {0x00, 0x47, kArpeggio, 0x47},
      {0x01, 0x20, kPortamentoUp, 0x20},
      {0x02, 0x20, kPortamentoDown, 0x20},
      {0x03, 0x08, kTonePortamento, 0x08},
      {0x04, 0x00, kVibrato, 0},
      {0x05, 0x00, kTonePortamentoVolumeSlide, 0},
      {0x06, 0x03, kVibratoVolumeSlide, 0x03},
      {0x07, 0x81, kTremolo, 0x81},
      // 8xx keeps the full 0..255 pan.
      {0x08, 0xFF, kSetPan, 0xFF},
      {0x08, 0x80, kSetPan, 0x80},
      {0x09, 0x02, kSampleOffset, 0x02},
      {0x0A, 0xF0, kVolumeSlide, 0xF0},
      {0x0B, 0x05, kPositionJump, 0x05},
      {0x0D, 0x45, kPatternBreak, 45},
      {0x0D, 0x0A, kPatternBreak, 10},
      {0x0F, 0x1F, kSetSpeed, 0x1F},
      {0x0F, 0x20, kSetTempo, 0x20},
      {0x0E, 0x12, kFinePortamentoUp, 2},
      {0x0E, 0x82, kPanningSlide, 2},
      {0x0E, 0x91, kRetrigger, 1},
      {0x0E, 0xD3, kNoteDelay, 3},
      {0x0E, 0x63, kPatternLoop, 3},
      {0x0E, 0xF4, kExtendedF, 4},
      {0x10, 0x20, kSetGlobalVolume, 0x20},
      {0x11, 0x0F, kGlobalVolumeSlide, 0x0F},
      {0x15, 0x08, kSetEnvelopePosition, 0x08},
      {0x19, 0x41, kPanningSlide, 0x41},
      {0x1B, 0x13, kRetrigger, 0x13},
      {0x1D, 0x24, kTremor, 0x24},
      {0x21, 0x15, kExtraFinePortamentoUp, 5},
      {0x21, 0x25, kExtraFinePortamentoDown, 5},
      {0x21, 0x05, kNoCommand, 0},
      {0x21, 0x35, kNoCommand, 0},
      {0x21, 0xF5, kNoCommand, 0},
      {0x24, 0x11, kNoCommand, 0},
      {0x30, 0x11, kNoCommand, 0},
      {0xFE, 0x11, kNoCommand, 0},
  };
  for (const Case& c : cases) {
    RowCell cell;
    cell.command = c.effect;
    cell.parameter = c.parameter;
    ConvertXmCommand(cell, false);
    EXPECT_EQ(cell.command, c.command) << std::hex << int{c.effect} << " " << int{c.parameter};
    EXPECT_EQ(cell.parameter, c.converted) << std::hex << int{c.effect} << " " << int{c.parameter};
    // Note and volume stay at their defaults, since none of these conversions may touch another
    // column of the cell. The two effects that do so, C and K, have tests of their own below.
    EXPECT_EQ(cell.note, kNoNote);
    EXPECT_EQ(cell.volume, kNoVolume);
  }
  // The letters that have no command here: I, J, M, N, O, Q, S, U, V, W,
  // Y, Z.
  for (const char letter : {'I', 'J', 'M', 'N', 'O', 'Q', 'S', 'U', 'V', 'W', 'Y', 'Z'}) {
    RowCell cell;
    cell.command = static_cast<std::uint8_t>(0x10 + (letter - 'G'));
    cell.parameter = 0x33;
    ConvertXmCommand(cell, false);
    EXPECT_EQ(cell.command, kNoCommand) << letter;
    EXPECT_EQ(cell.parameter, 0) << letter;
  }
}

TEST(XmCells, SetVolumeTakesTheVolumeColumnOnlyWhenItIsEmpty) {
  struct Case {
    std::uint8_t volume;
    std::uint8_t parameter;
    RowCell cell;
  };
  // The 40h limit applies on both routes: 50h is cut when it moves into the volume column, and 90h
  // when it stays a command. A moved volume leaves no command behind, so the column and the
  // command cannot both set it.
  const Case cases[] = {
      {kNoVolume, 0x20, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0x20}},
      {kNoVolume, 0x50, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0x40}},
      {kNoVolume, 0x00, RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 0x00}},
      {0x30, 0x20, RowCell{kNoNote, kNoInstrument, kSetVolume, 0x20, 0x30}},
      {0x30, 0x90, RowCell{kNoNote, kNoInstrument, kSetVolume, 0x40, 0x30}},
      // A volume byte of 0 is F0h: not empty, so C stays a command.
      {0xF0, 0x10, RowCell{kNoNote, kNoInstrument, kSetVolume, 0x10, 0xF0}},
  };
  for (const Case& c : cases) {
    RowCell cell;
    cell.volume = c.volume;
    cell.command = 0x0C;
    cell.parameter = c.parameter;
    ConvertXmCommand(cell, false);
    EXPECT_EQ(cell, c.cell) << int{c.volume} << " " << int{c.parameter};
  }
}

TEST(XmCells, KeyOffReplacesTheNote) {
  // K, effect 14h, wins over whatever the note column holds, including a real note. The instrument
  // stays, while the parameter is dropped.
  for (const std::uint8_t note : {std::uint8_t{0x40}, kNoNote, kNoteOff}) {
    RowCell cell;
    cell.note = note;
    cell.instrument = 3;
    cell.command = 0x14;
    cell.parameter = 0x05;
    ConvertXmCommand(cell, false);
    EXPECT_EQ(cell, (RowCell{kNoteOff, 3, kNoCommand, 0, kNoVolume}));
  }
}

TEST(XmCells, SpeedOnlyTurnsEveryFIntoSetSpeed) {
  // 20h and FFh would otherwise be tempos. 01h is a speed either way and shows that the option
  // leaves it alone.
  for (const std::uint8_t x : {std::uint8_t{0x01}, std::uint8_t{0x20}, std::uint8_t{0xFF}}) {
    RowCell cell;
    cell.command = 0x0F;
    cell.parameter = x;
    ConvertXmCommand(cell, true);
    EXPECT_EQ(cell.command, kSetSpeed);
    EXPECT_EQ(cell.parameter, x);
  }
}

TEST(XmCells, ANoteCutOffByTheEndOfTheDataKeepsWhatItHas) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    RowCell cell;
  };
  // The mask 9Fh promises five fields, but reading ends with the data and the missing ones keep
  // their defaults. The full form does the same: 49, 3 leaves the volume at kNoVolume, whereas a
  // volume byte of 0 would have given F0h.
  const Case cases[] = {
      {{}, RowCell{}},
      {{0x9F}, RowCell{}},
      {{0x9F, 49}, RowCell{0x40, kNoInstrument, kNoCommand, 0, kNoVolume}},
      {{0x9F, 49, 3, 0x30}, RowCell{0x40, 2, kNoCommand, 0, 0x20}},
      {{49, 3}, RowCell{0x40, 2, kNoCommand, 0, kNoVolume}},
  };
  for (const Case& c : cases) {
    RowCell cell;
    EXPECT_EQ(ReadXmNote(c.bytes, 0, cell), c.bytes.size());
    ConvertXmCommand(cell, false);
    EXPECT_EQ(cell, c.cell) << c.bytes.size();
  }
  // Reading on from the end stays there.
  RowCell cell;
  const std::vector<std::uint8_t> one = {0x80};
  EXPECT_EQ(ReadXmNote(one, 1, cell), 1u);
  // A start position beyond the data comes back as the size, 1, and not as 5, so a caller that
  // keeps reading settles at the end.
  EXPECT_EQ(ReadXmNote(one, 5, cell), 1u);
}

}  // namespace
}  // namespace prism::player
