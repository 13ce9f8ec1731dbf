/*
 * Runs a channel's row command and volume-column command by looking up procedures in two 128-entry
 * tables, one for the first tick of a row and one for the later ticks. The volume column has no
 * procedures of its own: its byte is split into nibbles and recast as an ordinary command code
 * with a made-up parameter, then sent through the same tables. The tick functions keep no state
 * here; they read the channel's entry in Channels afresh at each call.
 */
#include "player/command_dispatch.h"

#include "player/command_code.h"
#include "player/commands.h"

namespace prism::player {

namespace {

// Fills the slots without a procedure, so Run can call through any entry without a null test.
void Nothing(const CommandCall&) {}

std::array<CommandProcedure, kDispatchEntries> BuildFirstTickTable() {
  std::array<CommandProcedure, kDispatchEntries> table{};
  // Must precede the assignments, since it overwrites every slot. Codes left out here, such as
  // kNoteCut and kPatternDelay, do nothing on the first tick.
  table.fill(&Nothing);
  table[kArpeggio] = &ArpeggioFirst;
  table[kPortamentoUp] = &PortamentoUpFirst;
  table[kPortamentoDown] = &PortamentoDownFirst;
  table[kTonePortamento] = &TonePortamentoFirst;
  table[kVibrato] = &VibratoFirst;
  table[kTonePortamentoVolumeSlide] = &TonePortamentoVolumeSlideFirst;
  table[kVibratoVolumeSlide] = &VibratoVolumeSlideFirst;
  table[kTremolo] = &TremoloFirst;
  table[kSetPan] = &SetPanFirst;
  table[kSampleOffset] = &SampleOffsetFirst;
  table[kVolumeSlide] = &VolumeSlideFirst;
  table[kPositionJump] = &PositionJumpFirst;
  table[kSetVolume] = &SetVolumeFirst;
  table[kPatternBreak] = &PatternBreakFirst;
  table[kSetTempo] = &SetTempoFirst;
  table[kSetSpeed] = &SetSpeedFirst;
  table[kFinePortamentoUp] = &FinePortamentoUpFirst;
  table[kFinePortamentoDown] = &FinePortamentoDownFirst;
  table[kGlissandoControl] = &GlissandoControlFirst;
  table[kVibratoWaveform] = &VibratoWaveformFirst;
  table[kSetFineTune] = &SetFineTuneFirst;
  table[kPatternLoop] = &PatternLoopFirst;
  table[kTremoloWaveform] = &TremoloWaveformFirst;
  table[kPanningSlide] = &PanningSlideFirst;
  table[kRetrigger] = &RetriggerFirst;
  table[kFineVolumeSlideUp] = &FineVolumeSlideUpFirst;
  table[kFineVolumeSlideDown] = &FineVolumeSlideDownFirst;
  table[kNoteDelay] = &NoteDelayFirst;
  table[kTremor] = &TremorFirst;
  table[kExtraFinePortamentoUp] = &ExtraFinePortamentoUpFirst;
  table[kExtraFinePortamentoDown] = &ExtraFinePortamentoDownFirst;
  table[kSetGlobalVolume] = &SetGlobalVolumeFirst;
  // Fine vibrato sets up like the vibrato; only its step differs.
  table[kFineVibrato] = &VibratoFirst;
  table[kGlobalVolumeSlide] = &GlobalVolumeSlideFirst;
  table[kSetEnvelopePosition] = &SetEnvelopePositionFirst;
  return table;
}

std::array<CommandProcedure, kDispatchEntries> BuildLaterTickTable() {
  std::array<CommandProcedure, kDispatchEntries> table{};
  // Commands that act on the first tick alone, such as kSetVolume and kSetSpeed, stay at Nothing
  // here so that they are not applied again.
  table.fill(&Nothing);
  table[kPortamentoUp] = &PortamentoUpLater;
  table[kPortamentoDown] = &PortamentoDownLater;
  table[kTonePortamento] = &TonePortamentoLater;
  table[kVibrato] = &VibratoLater;
  table[kTonePortamentoVolumeSlide] = &TonePortamentoVolumeSlideLater;
  table[kVibratoVolumeSlide] = &VibratoVolumeSlideLater;
  table[kTremolo] = &TremoloLater;
  table[kVolumeSlide] = &VolumeSlideLater;
  table[kPatternBreak] = &PatternBreakLater;
  table[kPanningSlide] = &PanningSlideLater;
  table[kRetrigger] = &RetriggerLater;
  table[kNoteCut] = &NoteCutLater;
  table[kNoteDelay] = &NoteDelayLater;
  table[kPatternDelay] = &PatternDelayLater;
  table[kTremor] = &TremorLater;
  table[kFineVibrato] = &FineVibratoLater;
  table[kGlobalVolumeSlide] = &GlobalVolumeSlideLater;
  return table;
}

void Run(const std::array<CommandProcedure, kDispatchEntries>& table, std::uint8_t channel, std::uint8_t code,
         std::uint8_t parameter) {
  // The mask keeps the index within 0..127, which works because kDispatchEntries is a power of
  // two; kNoCommand (7Fh) lands on the last entry, Nothing. The procedure still gets the unmasked
  // code.
  table[code & (kDispatchEntries - 1)](CommandCall{channel, code, parameter});
}

// Volume-column kinds by the high nibble of RowVolume (XM volume byte - 10h).
enum VolumeColumnKind : std::uint8_t {
  kColumnSlideDown = 0x5,
  kColumnSlideUp = 0x6,
  kColumnFineDown = 0x7,
  kColumnFineUp = 0x8,
  kColumnVibratoSpeed = 0x9,
  kColumnVibrato = 0xA,
  kColumnSetPan = 0xB,
  kColumnPanLeft = 0xC,
  kColumnPanRight = 0xD,
  kColumnTonePortamento = 0xE,
};

// 00h..40h set the volume at the row start and F0h.. do nothing.
bool IsColumnCommand(std::uint8_t volume) { return volume > 0x40 && volume < 0xF0; }

}  // namespace

const std::array<CommandProcedure, kDispatchEntries> FirstTickTable = BuildFirstTickTable();
const std::array<CommandProcedure, kDispatchEntries> LaterTickTable = BuildLaterTickTable();

void FirstTickCommand(std::uint8_t channel) {
  const ChannelState& ch = Channels[channel];
  Run(FirstTickTable, channel, ch.Command, ch.Parameter);
}

void LaterTickCommand(std::uint8_t channel) {
  const ChannelState& ch = Channels[channel];
  // Parameter is read again on each tick, so a value that MemoryParameter wrote back on the first
  // tick is the one used here.
  Run(LaterTickTable, channel, ch.Command, ch.Parameter);
}

void VolumeColumnFirstTick(std::uint8_t channel) {
  const std::uint8_t volume = Channels[channel].RowVolume;
  // 41h..4Fh pass this test too, but their high nibble 4 matches no case below.
  if (!IsColumnCommand(volume)) return;
  const auto x = static_cast<std::uint8_t>(volume & 0x0F);
  // Commands with two nibbles take x as the low or x16 as the high one: 63h slides up with
  // parameter 30h, 53h slides down with 03h.
  const auto x16 = static_cast<std::uint8_t>(x << 4);
  switch (volume >> 4) {
    case kColumnSlideDown: Run(FirstTickTable, channel, kVolumeSlide, x); break;
    case kColumnSlideUp: Run(FirstTickTable, channel, kVolumeSlide, x16); break;
    case kColumnFineDown: Run(FirstTickTable, channel, kFineVolumeSlideDown, x); break;
    case kColumnFineUp: Run(FirstTickTable, channel, kFineVolumeSlideUp, x); break;
    case kColumnVibratoSpeed: Run(FirstTickTable, channel, kVibrato, x16); break;
    case kColumnVibrato: Run(FirstTickTable, channel, kVibrato, x); break;
    // x times 17 stretches 0..15 to 0..255, so B8h sets pan 136.
    case kColumnSetPan: Run(FirstTickTable, channel, kSetPan, static_cast<std::uint8_t>(x * 17)); break;
    case kColumnTonePortamento: Run(FirstTickTable, channel, kTonePortamento, x16); break;
    // The pan slides (Cxh, Dxh) end here, as they move on the later ticks only.
    default: break;
  }
}

void VolumeColumnLaterTick(std::uint8_t channel) {
  const std::uint8_t volume = Channels[channel].RowVolume;
  if (!IsColumnCommand(volume)) return;
  const auto x = static_cast<std::uint8_t>(volume & 0x0F);
  const auto x16 = static_cast<std::uint8_t>(x << 4);
  // Only the continuing kinds are listed; fine slides, vibrato speed and set pan are done after
  // the first tick.
  switch (volume >> 4) {
    case kColumnSlideDown: Run(LaterTickTable, channel, kVolumeSlide, x); break;
    case kColumnSlideUp: Run(LaterTickTable, channel, kVolumeSlide, x16); break;
    case kColumnVibrato: Run(LaterTickTable, channel, kVibrato, x); break;
    case kColumnPanLeft: Run(LaterTickTable, channel, kPanningSlide, x); break;
    case kColumnPanRight: Run(LaterTickTable, channel, kPanningSlide, x16); break;
    case kColumnTonePortamento: Run(LaterTickTable, channel, kTonePortamento, x16); break;
    default: break;
  }
}

}  // namespace prism::player
