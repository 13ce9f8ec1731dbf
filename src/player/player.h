#pragma once
// The module player as the rest of the program sees it: where the card is,
// loading and freeing a module, starting and stopping playback, and the
// controls and queries that work while the music plays. One player, one
// card, one module at a time. Bad arguments are ignored or answered with a
// neutral value; nothing raises an error.
//
// Locking: operations that change several values, 32-bit values or the
// card's select ports hold the tick interrupt off (InterruptsOff); the
// single-value setters and the queries of at most 16 bits read and write
// single atomic values, so a scene can poll them at any time; the 32-bit
// counters are read with the interrupt held off.

#include <cstdint>

#include "player/card_settings.h"
#include "player/load_module.h"
#include "player/row_start.h"
#include "player/ultrasnd.h"

namespace prism::player {

// --- lifetime (LoadModule and FreeModule: load_module.h) ---

// Starts the tick interrupt and plays from order 0, row 0. amplification
// scales the card volume table by (amplification + 16) / 64, or with 255 by
// the factor for the song's channel count; stereo_spread is the distance
// from the centre of left and right channels; use_card_timer 1 drives the
// ticks from the card's timer 1 (1,250 a second) when the card and its
// interrupt are configured, else the PC timer runs them (1,000 a second).
// Playback that is running is stopped first.
void StartPlayback(std::uint8_t amplification, std::int8_t stereo_spread, std::uint8_t use_card_timer);
// Restores the timer and the vector and silences every active voice, when
// playback runs; otherwise nothing.
void StopPlayback();

// --- playback control ---
std::uint8_t TogglePause();
void SetPanningEffects(std::uint8_t flag);
void SetSpeedZeroStops(std::uint8_t flag);
// Not of the original (off at program start): 1 forms the tick step from
// the exact rate tempo x 2 / 5 ticks a second at the timer's true rate, as
// other players time every format, instead of the tempo rule's whole number
// of ticks a second (tempo 97: 38 under the S3M rule, 39 under the other,
// against 38.8). Tempos below 3 then tick too (tempo 2: 0.8 a second).
void SetExactTempo(std::uint8_t flag);
std::uint8_t ExactTempo();
// For the MOD and XM loaders: every command F becomes set-speed.
void SetModSpeedOnly(std::uint8_t flag);
std::uint8_t ModSpeedOnly();
// 1: 453..3424 (the Amiga's range); anything else: 4..27392.
void SetPeriodLimits(std::uint8_t amiga);
// An order below the song length plays next from its row 0; 0FFFFh restarts
// the current order position; anything else is ignored.
void JumpToOrder(std::uint16_t order);
inline constexpr std::uint16_t kRestartCurrentOrder = 0xFFFF;
void SetGlobalVolume(std::uint16_t volume);
void SetMasterVolume(std::uint16_t volume);
void ResetGlobalVolume();
void SetSpeed(std::uint16_t speed);
void SetTempo(std::uint16_t tempo);
void ResetSpeedAndTempo();
void SetStereoSpread(std::int8_t spread);
void SetChannelPan(std::uint16_t channel, std::uint8_t pan);
void SetChannelMute(std::uint16_t channel, std::uint8_t mute);
void PlaySample(std::uint16_t voice, std::uint16_t instrument, std::uint16_t sample, std::uint16_t semitone,
                std::uint16_t octave);
void StopVoice(std::uint16_t voice);
void SetSampleMute(std::uint16_t instrument, std::uint16_t sample, std::uint8_t value);

// --- queries ---
const char* GetSongTitle();
std::uint8_t GetModuleType();
std::uint16_t GetSongLength();
std::uint16_t GetPatternCount();
std::uint16_t GetInstrumentCount();
std::uint16_t GetStoredChannelCount();
std::uint16_t GetChannelCount();
std::uint16_t GetRestartOrder();
std::uint32_t GetPatternBytes();
std::uint32_t GetInstrumentBytes();
std::uint32_t GetCardBytesUsed();
std::uint32_t GetModuleSize();
std::uint8_t GetRow();
std::uint16_t GetPatternRows(std::uint16_t order);
std::uint16_t GetOrder();
std::uint8_t GetPattern();
std::uint16_t GetGlobalVolume();
std::uint16_t GetMasterVolume();
std::uint16_t GetSpeed();
std::uint8_t GetTempo();
std::uint16_t GetPlaySeconds();
std::uint32_t GetInterruptCount();
std::uint16_t GetInterruptRate();
std::uint8_t GetLoopCount();
std::uint8_t IsPaused();

// Channel queries; channels at or above 32 answer 0.
std::uint8_t GetChannelNote(std::uint16_t channel);
std::uint8_t GetChannelOctave(std::uint16_t channel);
std::uint16_t GetChannelVolume(std::uint16_t channel);
std::uint8_t GetChannelCommand(std::uint16_t channel);
std::uint8_t GetChannelParameter(std::uint16_t channel);
std::uint16_t GetChannelInstrument(std::uint16_t channel);
std::uint16_t GetChannelSample(std::uint16_t channel);
std::uint8_t GetChannelLevel(std::uint16_t channel);
std::uint8_t GetChannelTriggered(std::uint16_t channel);
std::uint8_t GetChannelPan(std::uint16_t channel);
std::uint8_t IsChannelMuted(std::uint16_t channel);

// The instrument's 31-byte record (and what follows it), or a zero byte
// when out of range.
const std::uint8_t* GetInstrument(std::uint16_t instrument);
std::uint8_t GetInstrumentSampleCount(std::uint16_t instrument);
// The 55-byte sample record, or a zero byte when out of range.
const std::uint8_t* GetSample(std::uint16_t instrument, std::uint16_t sample);

enum class SampleField : std::uint8_t {
  kLength,
  kPlayEnd,
  kLoopStart,
  kC2Speed,
  kDefaultVolume,
  kDefaultPan,
  kLoopKind,
  kSampleWidth,
  kSampleMuted,
};
// One field of a sample record; 0 when out of range.
std::uint32_t GetSampleField(std::uint16_t instrument, std::uint16_t sample, SampleField field);

}  // namespace prism::player
