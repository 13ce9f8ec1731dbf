#pragma once
// One procedure per command and tick kind. "First" runs on the first tick of
// the command's row, "Later" on each later tick; the dispatch tables name
// them by code. Shared steps (the volume slide, the portamento and vibrato
// steps) are the ones that several commands and the volume column reuse.

#include <cstdint>

#include "player/command_dispatch.h"
#include "player/player_state.h"

namespace prism::player {

// A memory command's parameter: a zero parameter takes the channel's
// ParamMemory and is written back into Parameter for the later ticks.
std::uint8_t MemoryParameter(const CommandCall& call);

// Pitch (pitch_commands.cpp).
void ArpeggioFirst(const CommandCall& call);
void PortamentoUpFirst(const CommandCall& call);
void PortamentoUpLater(const CommandCall& call);
void PortamentoDownFirst(const CommandCall& call);
void PortamentoDownLater(const CommandCall& call);
void TonePortamentoFirst(const CommandCall& call);
void TonePortamentoLater(const CommandCall& call);
void VibratoFirst(const CommandCall& call);
void VibratoLater(const CommandCall& call);
void TonePortamentoVolumeSlideFirst(const CommandCall& call);
void TonePortamentoVolumeSlideLater(const CommandCall& call);
void VibratoVolumeSlideFirst(const CommandCall& call);
void VibratoVolumeSlideLater(const CommandCall& call);
void FinePortamentoUpFirst(const CommandCall& call);
void FinePortamentoDownFirst(const CommandCall& call);
void GlissandoControlFirst(const CommandCall& call);
void VibratoWaveformFirst(const CommandCall& call);
void SetFineTuneFirst(const CommandCall& call);
void ExtraFinePortamentoUpFirst(const CommandCall& call);
void ExtraFinePortamentoDownFirst(const CommandCall& call);
void FineVibratoLater(const CommandCall& call);
void PortamentoTarget(ChannelState& ch);
void PortamentoStep(ChannelState& ch);
void VibratoStep(ChannelState& ch, int shift);

// Volume (volume_commands.cpp).
void TremoloFirst(const CommandCall& call);
void TremoloLater(const CommandCall& call);
void TremoloWaveformFirst(const CommandCall& call);
void VolumeSlideFirst(const CommandCall& call);
void VolumeSlideLater(const CommandCall& call);
void SetVolumeFirst(const CommandCall& call);
void FineVolumeSlideUpFirst(const CommandCall& call);
void FineVolumeSlideDownFirst(const CommandCall& call);
void NoteCutLater(const CommandCall& call);
void TremorFirst(const CommandCall& call);
void TremorLater(const CommandCall& call);
void SetGlobalVolumeFirst(const CommandCall& call);
void GlobalVolumeSlideFirst(const CommandCall& call);
void GlobalVolumeSlideLater(const CommandCall& call);
void VolumeSlideStep(ChannelState& ch, std::uint8_t parameter);

// Song position and timing (song_position_commands.cpp).
void PositionJumpFirst(const CommandCall& call);
void PatternBreakFirst(const CommandCall& call);
void PatternBreakLater(const CommandCall& call);
void SetTempoFirst(const CommandCall& call);
void SetSpeedFirst(const CommandCall& call);
void PatternLoopFirst(const CommandCall& call);
void PatternDelayLater(const CommandCall& call);

// Sample, note and pan (note_commands.cpp).
void SetPanFirst(const CommandCall& call);
void SampleOffsetFirst(const CommandCall& call);
void PanningSlideFirst(const CommandCall& call);
void PanningSlideLater(const CommandCall& call);
void RetriggerFirst(const CommandCall& call);
void RetriggerLater(const CommandCall& call);
void NoteDelayFirst(const CommandCall& call);
void NoteDelayLater(const CommandCall& call);
void SetEnvelopePositionFirst(const CommandCall& call);

}  // namespace prism::player
