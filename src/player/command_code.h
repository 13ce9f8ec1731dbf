#pragma once
// The internal command set that the three loaders translate their effects
// into. The values are stored in packed rows, so they are fixed.

#include <cstdint>

namespace prism::player {

enum CommandCode : std::uint8_t {
  kArpeggio = 0x00,
  kPortamentoUp = 0x01,
  kPortamentoDown = 0x02,
  kTonePortamento = 0x03,
  kVibrato = 0x04,
  kTonePortamentoVolumeSlide = 0x05,
  kVibratoVolumeSlide = 0x06,
  kTremolo = 0x07,
  kSetPan = 0x08,
  kSampleOffset = 0x09,
  kVolumeSlide = 0x0A,
  kPositionJump = 0x0B,
  kSetVolume = 0x0C,
  kPatternBreak = 0x0D,  // parameter is the decimal row
  kSetTempo = 0x0E,
  kSetSpeed = 0x0F,
  kExtended0 = 0x10,  // E0x / S0x
  kFinePortamentoUp = 0x11,
  kFinePortamentoDown = 0x12,
  kGlissandoControl = 0x13,
  kVibratoWaveform = 0x14,
  kSetFineTune = 0x15,
  kPatternLoop = 0x16,  // parameter bit 7 set marks the S3M form
  kTremoloWaveform = 0x17,
  kPanningSlide = 0x18,
  kRetrigger = 0x19,
  kFineVolumeSlideUp = 0x1A,
  kFineVolumeSlideDown = 0x1B,
  kNoteCut = 0x1C,
  kNoteDelay = 0x1D,  // parameter bit 7 set marks the MOD form
  kPatternDelay = 0x1E,
  kExtendedF = 0x1F,  // EFx / SFx
  kTremor = 0x20,
  kExtraFinePortamentoUp = 0x21,
  kExtraFinePortamentoDown = 0x22,
  kSetGlobalVolume = 0x23,
  kFineVibrato = 0x24,
  kGlobalVolumeSlide = 0x25,
  kSetEnvelopePosition = 0x26,
  kNoCommand = 0x7F,
};

inline constexpr std::uint8_t kLastCommandCode = kSetEnvelopePosition;

}  // namespace prism::player
