// S3M effects into internal commands, one cell at a time, with the
// channel's parameter memory.

#include <gtest/gtest.h>

#include <vector>

#include "player/command_code.h"
#include "player/packed_row.h"
#include "player/s3m_commands.h"

namespace prism::player {
namespace {

// The letter is an int because the table also needs codes past 'Z', up to 'A' + 7Eh, which a
// signed char could not hold.
struct Effect {
  int letter;  // 'A'..'Z' and beyond; 0: no command
  std::uint8_t parameter;
};

// The last two fields are what the converted cell must hold after the earlier cells have left
// their mark on the channel's memory.
struct ConversionCase {
  const char* name;
  std::vector<Effect> before;  // earlier cells on the same channel
  Effect effect;
  std::uint8_t command;
  std::uint8_t parameter;
};

// Clears the memory first, so a case depends only on its own earlier cells. They all go through
// the same channel, and the cell returned is that of the last effect.
RowCell Converted(const std::vector<Effect>& before, Effect effect) {
  ClearConversionMemory();
  RowCell cell;
  auto convert = [&](Effect e) {
    cell = RowCell{};
    // The converter expects letters counted from 0, so 'D' goes in as 3; 7Fh stands for a cell
    // without a command.
    cell.command = e.letter == 0 ? 0x7F : static_cast<std::uint8_t>(e.letter - 'A');
    cell.parameter = e.parameter;
    // Any one channel would do, as long as it is the same for the earlier cells and the tested
    // one.
    ConvertS3mCommand(2, cell);
  };
  for (const Effect& e : before) convert(e);
  convert(effect);
  return cell;
}

// The cases share one loop instead of separate tests, which works because Converted starts from a
// cleared memory. The order of the table therefore has no influence.
TEST(S3mCommandTest, EveryDocumentedConversion) {
  // For slides, xF is fine up and Fx fine down, FF counts as up, and with two other non-zero
  // nibbles the down one wins: 32h gives 02h. A zero parameter picks its command from the memory
  // but stays 0, even when another letter left the value there. S00 differs: it takes the low
  // nibble too, so 37h gives waveform 7. Break rows are read as decimal digits (12h is row 12),
  // S83 pans to 3 x 17 = 51, and Z0F to 15 x 17 = 255.
  const std::vector<ConversionCase> cases = {
      {"D0F", {}, {'D', 0x0F}, kVolumeSlide, 0x0F},
      {"DF0", {}, {'D', 0xF0}, kVolumeSlide, 0xF0},
      {"D3F", {}, {'D', 0x3F}, kFineVolumeSlideUp, 0x03},
      {"DF3", {}, {'D', 0xF3}, kFineVolumeSlideDown, 0x03},
      {"DFF", {}, {'D', 0xFF}, kFineVolumeSlideUp, 0x0F},
      {"D00 after DF3", {{'D', 0xF3}}, {'D', 0x00}, kFineVolumeSlideDown, 0x00},
      {"D32 slides down by 2", {}, {'D', 0x32}, kVolumeSlide, 0x02},
      {"D30 slides up by 3", {}, {'D', 0x30}, kVolumeSlide, 0x30},
      {"D00 without memory", {}, {'D', 0x00}, kVolumeSlide, 0x00},
      {"E05", {}, {'E', 0x05}, kPortamentoDown, 0x05},
      {"EF2", {}, {'E', 0xF2}, kFinePortamentoDown, 0x02},
      {"EE2", {}, {'E', 0xE2}, kExtraFinePortamentoDown, 0x02},
      {"EDF stays plain", {}, {'E', 0xDF}, kPortamentoDown, 0xDF},
      {"F00 after FE4", {{'F', 0xE4}}, {'F', 0x00}, kExtraFinePortamentoUp, 0x00},
      {"F00 after EF1", {{'E', 0xF1}}, {'F', 0x00}, kFinePortamentoUp, 0x00},
      {"F10", {}, {'F', 0x10}, kPortamentoUp, 0x10},
      {"memory from another command decides", {{'J', 0xF7}}, {'E', 0x00}, kFinePortamentoDown, 0x00},
      {"C12", {}, {'C', 0x12}, kPatternBreak, 12},
      {"C00", {}, {'C', 0x00}, kPatternBreak, 0},
      {"C63", {}, {'C', 0x63}, kPatternBreak, 63},
      {"SB2", {}, {'S', 0xB2}, kPatternLoop, 0x82},
      {"S83", {}, {'S', 0x83}, kSetPan, 51},
      {"S00 takes the memory", {{'D', 0x37}}, {'S', 0x00}, kVibratoWaveform, 0x07},
      {"S00 after SD3", {{'S', 0xD3}}, {'S', 0x00}, kNoteDelay, 0x03},
      {"S05", {}, {'S', 0x05}, kExtended0, 0x05},
      {"S12", {}, {'S', 0x12}, kGlissandoControl, 0x02},
      {"S23", {}, {'S', 0x23}, kSetFineTune, 0x03},
      {"S31", {}, {'S', 0x31}, kVibratoWaveform, 0x01},
      {"S42", {}, {'S', 0x42}, kTremoloWaveform, 0x02},
      {"S51", {}, {'S', 0x51}, kNoCommand, 0x01},
      {"S61", {}, {'S', 0x61}, kNoCommand, 0x01},
      {"S71", {}, {'S', 0x71}, kNoCommand, 0x01},
      {"S91", {}, {'S', 0x91}, kNoCommand, 0x01},
      {"SA1", {}, {'S', 0xA1}, kNoCommand, 0x01},
      {"SC4", {}, {'S', 0xC4}, kNoteCut, 0x04},
      {"SD2", {}, {'S', 0xD2}, kNoteDelay, 0x02},
      {"SE3", {}, {'S', 0xE3}, kPatternDelay, 0x03},
      {"SF1", {}, {'S', 0xF1}, kExtendedF, 0x01},
      {"X40", {}, {'X', 0x40}, kSetPan, 127},
      {"XA4", {}, {'X', 0xA4}, kSetPan, 127},
      {"X90", {}, {'X', 0x90}, kSetPan, 0},
      {"X80", {}, {'X', 0x80}, kSetPan, 255},
      {"X00", {}, {'X', 0x00}, kSetPan, 0},
      {"Z0F", {}, {'Z', 0x0F}, kSetPan, 255},
      {"Z10", {}, {'Z', 0x10}, kSetPan, 16},
      {"H40", {}, {'H', 0x40}, kVibrato, 0x00},
      {"H41", {}, {'H', 0x41}, kVibrato, 0x41},
      {"A06", {}, {'A', 0x06}, kSetSpeed, 0x06},
      {"B02", {}, {'B', 0x02}, kPositionJump, 0x02},
      {"G20", {}, {'G', 0x20}, kTonePortamento, 0x20},
      {"I21", {}, {'I', 0x21}, kTremor, 0x21},
      {"J37", {}, {'J', 0x37}, kArpeggio, 0x37},
      {"K05", {}, {'K', 0x05}, kVibratoVolumeSlide, 0x05},
      {"L50", {}, {'L', 0x50}, kTonePortamentoVolumeSlide, 0x50},
      {"O10", {}, {'O', 0x10}, kSampleOffset, 0x10},
      {"Q03", {}, {'Q', 0x03}, kRetrigger, 0x03},
      {"R44", {}, {'R', 0x44}, kTremolo, 0x44},
      {"T96", {}, {'T', 0x96}, kSetTempo, 0x96},
      {"U22", {}, {'U', 0x22}, kFineVibrato, 0x22},
      {"V30", {}, {'V', 0x30}, kSetGlobalVolume, 0x30},
      {"M10", {}, {'M', 0x10}, kNoCommand, 0x10},
      {"N10", {}, {'N', 0x10}, kNoCommand, 0x10},
      {"P10", {}, {'P', 0x10}, kNoCommand, 0x10},
      {"W10", {}, {'W', 0x10}, kNoCommand, 0x10},
      {"Y10", {}, {'Y', 0x10}, kNoCommand, 0x10},
      {"no command keeps its parameter", {}, {0, 0x33}, kNoCommand, 0x33},
      {"letter index 26", {}, {'Z' + 1, 0x12}, kNoCommand, 0x12},
      {"letter index 7Eh", {}, {'A' + 0x7E, 0x12}, kNoCommand, 0x12},
  };
  // The trace names the case, since both expectations fail on the same lines for the whole table.
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RowCell cell = Converted(c.before, c.effect);
    EXPECT_EQ(cell.command, c.command);
    EXPECT_EQ(cell.parameter, c.parameter);
  }
}

// Works on the shared RowBuffer and ConversionMemory through ConvertS3mRow, where the table above
// converts single cells. Three rows follow one another without clearing the memory in between.
TEST(S3mCommandTest, TheMemoryIsPerChannelAndKeepsTheLastNonZeroParameter) {
  ClearConversionMemory();
  RowBuffer.fill(RowCell{});
  // The two channels get mirrored parameters, fine down by 3 and fine up by 3, so a memory shared
  // between them would show in the last row.
  RowBuffer[0] = {kNoNote, kNoInstrument, S3mLetter('D'), 0xF3, kNoVolume};
  RowBuffer[1] = {kNoNote, kNoInstrument, S3mLetter('D'), 0x3F, kNoVolume};
  ConvertS3mRow();
  EXPECT_EQ(ConversionMemory[0], 0xF3);
  EXPECT_EQ(ConversionMemory[1], 0x3F);
  // Conversion rewrites the buffer in place, so it has to be refilled before the next row.
  RowBuffer.fill(RowCell{});
  ConvertS3mRow();
  EXPECT_EQ(ConversionMemory[0], 0xF3) << "empty cells leave the memory";
  RowBuffer[0] = {kNoNote, kNoInstrument, S3mLetter('D'), 0x00, kNoVolume};
  RowBuffer[1] = {kNoNote, kNoInstrument, S3mLetter('D'), 0x00, kNoVolume};
  ConvertS3mRow();
  // D00 has no direction of its own: F3h from the first row makes it fine down here, and 3Fh makes
  // it fine up on channel 1.
  EXPECT_EQ(RowBuffer[0].command, kFineVolumeSlideDown);
  EXPECT_EQ(RowBuffer[1].command, kFineVolumeSlideUp);
  // This channel has held an empty cell since the fill and been converted twice; it must still
  // come out without a command.
  EXPECT_EQ(RowBuffer[2].command, kNoCommand);
}

}  // namespace
}  // namespace prism::player
