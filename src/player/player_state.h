#pragma once
// The playback state that the tick interrupt and the player's operations
// share: one PlayerState, one ChannelState per channel (channel c plays on
// card voice c) and the card volume table. Fields carry the names and widths
// the player is described with; those that the foreground reads without
// holding the interrupt off are Shared.

#include <array>
#include <cstdint>

#include "platform/interrupts.h"
#include "player/shared_value.h"
#include "player/song_limits.h"

namespace prism::player {

inline constexpr std::uint16_t kPcTimerRate = 1'000;
inline constexpr std::uint16_t kCardTimerRate = 1'250;
// The PC timer's divisor: 1,193,182 / 1,193, about 1,000.15 interrupts a
// second.
inline constexpr std::uint16_t kPlayerTimerDivisor = 1'193;
// The BIOS clock still gets one interrupt in this many while we own IRQ 0.
inline constexpr std::uint16_t kClockChainInterval = 55;

struct PlayerState {
  std::uint8_t UseCardTimer = 0;
  std::uint16_t InterruptRate = 0;
  Shared<std::uint8_t> Tempo = 0;
  std::uint16_t ResetTempo = 0;
  std::uint32_t TickStep = 0;
  std::uint32_t TickPhase = 0;
  std::uint32_t SinceTick = 0;
  // Read by the foreground only with the interrupt held off (32 bits).
  std::uint32_t InterruptCount = 0;
  std::uint16_t ClockChainCount = kClockChainInterval;
  Shared<std::uint8_t> Paused = 0;
  Shared<std::uint16_t> Speed = 0;
  std::uint16_t ResetSpeed = 0;
  std::uint16_t TickCountdown = 0;
  Shared<std::uint16_t> GlobalVolume = 0;
  Shared<std::uint16_t> MasterVolume = 64;
  Shared<std::uint16_t> OrderCounter = 0;
  std::uint16_t RowCounter = 0;
  Shared<std::uint16_t> LastRowStarted = 0;
  std::uint8_t JumpPending = 0;
  std::uint16_t JumpOrder = 0;
  std::uint16_t BreakRow = 0;
  std::uint16_t PrevBreakRow = 0;
  std::uint8_t BreakGuard = 0;
  std::uint8_t DelayActive = 0;
  std::uint8_t DelayCount = 0;
  std::uint16_t DelayRow = 0;
  std::uint8_t SongLoopJump = 0;
  std::uint8_t SongLoopCount = 0;
  std::uint16_t SongLoopRow = 0;
  Shared<std::uint8_t> LoopCount = 0;
  Shared<std::uint32_t> ChannelMask = 0xFFFF'FFFFu;
  const std::int16_t* VibratoWave = nullptr;
  const std::int16_t* TremoloWave = nullptr;
  std::uint32_t RateFactor = 0;
  std::uint8_t SavedMixControl = 0;

  // Options (Part of the player's settings; defaults at program start).
  std::uint8_t PanningCommands = 1;
  std::uint8_t SpeedZeroStops = 1;
  std::uint8_t ModSpeedOnly = 0;
  // Not of the original: ticks at exactly tempo x 2 / 5 a second.
  std::uint8_t ExactTempo = 0;
};

// A RowCounter past any pattern's rows: the next row tick takes the
// pattern-end branch and starts the order position that OrderCounter holds.
inline constexpr std::uint16_t kPastEveryPattern = 256;
inline constexpr std::uint8_t kSweepFinished = 0xFF;
inline constexpr std::uint16_t kFullFadeout = 0x8000;
inline constexpr std::uint16_t kNoInstrumentNumber = 255;
inline constexpr std::uint32_t kNeutralChannelScale = 4'096;
inline constexpr std::uint32_t kStartPeriod = 13'696;

// One envelope as a channel holds it: the instrument's points and where the
// channel is on them.
struct ChannelEnvelope {
  std::uint8_t Flags = 0;
  std::uint8_t LoopStart = 0;
  std::uint8_t LoopEnd = 0;
  std::uint8_t Points = 0;
  std::uint16_t Tick = 0;
  std::uint8_t Point = 0;
  std::uint8_t Value = 0;
  std::array<std::uint16_t, 12> X{};
  std::array<std::uint8_t, 12> Y{};
  std::uint8_t Sustain = 0;
};

// Envelope flag masks.
inline constexpr std::uint8_t kEnvelopeOn = 0x01;
inline constexpr std::uint8_t kEnvelopeSustain = 0x02;
inline constexpr std::uint8_t kEnvelopeLoop = 0x04;

enum VoiceActionValue : std::uint8_t { kVoiceNothing = 0, kVoiceRestartStopped = 1, kVoiceRestartPlaying = 2 };

struct ChannelState {
  std::uint8_t RowInstrument = 0;
  Shared<std::uint16_t> Instrument = 0;
  std::uint16_t PrevInstrument = 0;
  Shared<std::uint16_t> Sample = 0;
  std::uint16_t PrevSample = 0;
  std::uint32_t StartAddress = 0;
  std::uint32_t EndAddress = 0;
  std::uint32_t LoopAddress = 0;
  std::uint32_t SampleEnd = 0;
  std::uint8_t LoopMode = 0;
  std::uint32_t ChannelScale = 0;
  std::uint16_t SampleVolume = 0;
  std::uint16_t SavedSampleVolume = 0;
  std::uint8_t SamplePan = 0;
  // VolEnvFlags, VolEnvTick, ... and PanEnvFlags, PanEnvTick, ...
  ChannelEnvelope VolEnv;
  ChannelEnvelope PanEnv;
  std::uint8_t BasePan = 0;
  Shared<std::uint8_t> Pan = 0;
  std::uint8_t PrevPan = 0;
  std::uint8_t EnvInstrument = 0;
  std::uint8_t RelSemitone = 0;
  std::int8_t RelOctave = 0;
  const std::int16_t* AutoVibWave = nullptr;
  std::uint8_t AutoVibSweep = 0;
  std::uint8_t AutoVibSweepPos = 0;
  std::uint8_t AutoVibDepth = 0;
  std::uint8_t AutoVibRate = 0;
  std::uint8_t AutoVibPos = 0;
  std::int32_t AutoVibDelta = 0;
  std::uint16_t FadeoutRate = 0;
  std::uint16_t FadeoutVolume = 0;
  std::uint8_t Is16Bit = 0;
  std::uint8_t RowNote = 0;
  Shared<std::uint8_t> NoteSemitone = 0;
  std::uint8_t PlaySemitone = 0;
  Shared<std::uint8_t> NoteOctave = 0;
  std::uint8_t PlayOctave = 0;
  std::uint8_t FineStep = 0;
  std::uint32_t Period = 0;
  std::int32_t PeriodDelta = 0;
  std::uint16_t Frequency = 0;
  std::uint16_t PrevFrequency = 0;
  std::uint16_t SentFrequency = 0;
  Shared<std::uint16_t> Volume = 0;
  std::uint16_t BaseVolume = 0;
  std::uint16_t PrevVolume = 0;
  std::uint16_t OutVolume = 0;
  std::uint16_t PrevOutVolume = 0;
  std::uint8_t RowVolume = 0;
  std::uint8_t KeyReleased = 0;
  Shared<std::uint8_t> Command = 0;
  Shared<std::uint8_t> Parameter = 0;
  std::uint8_t PrevCommand = 0;
  std::uint8_t ParamMemory = 0;
  std::uint8_t TickInRow = 0;
  std::uint8_t RetrigCount = 0;
  std::uint8_t VibratoPos = 0;
  std::uint8_t VibratoDepth = 0;
  std::uint8_t VibratoSpeed = 0;
  std::uint8_t PrevVibratoActive = 0;
  std::uint8_t VibratoActive = 0;
  std::uint16_t VibratoFrequency = 0;
  std::uint8_t TremoloPos = 0;
  std::uint8_t TremoloDepth = 0;
  std::uint8_t TremoloSpeed = 0;
  std::uint32_t PortaTarget = 0;
  std::uint16_t PortaSpeed = 0;
  std::uint8_t PortaActive = 0;
  std::uint8_t TremorCount = 0;
  std::uint8_t TremorOn = 0;
  std::uint8_t TremorOnTime = 0;
  std::uint8_t TremorOffTime = 0;
  std::uint16_t TremorVolume = 0;
  std::uint8_t LoopJump = 0;
  std::uint8_t LoopRepeats = 0;
  std::uint16_t LoopRow = 0;
  // Semitone and octave of the base note, the low-nibble note and the
  // high-nibble note.
  std::array<std::uint8_t, 6> ArpeggioNotes{};
  std::array<std::uint16_t, 3> ArpeggioFrequency{};
  std::uint16_t ArpeggioStep = 0;
  std::uint8_t ArpeggioActive = 0;
  std::uint8_t PrevArpeggioActive = 0;
  std::uint8_t Glissando = 0;
  std::uint16_t SampleOffset = 0;
  std::uint8_t VoiceAction = 0;
  // Set through SetLevel, so that the meters age it; LevelTimer is kept by
  // the level meters, for every channel at once (level_meters.h).
  Shared<std::uint8_t> Level = 0;
  std::uint8_t NoteTrigger = 0;
  Shared<std::uint8_t> Triggered = 0;
};

extern PlayerState Player;
extern std::array<ChannelState, kMaxChannels> Channels;

// Linear volume 0..256 to a card volume word.
inline constexpr std::uint16_t kVolumeTableEntries = 257;
inline constexpr std::uint16_t kFullOutVolume = 256;
extern std::array<std::uint16_t, kVolumeTableEntries> VolumeTable;

// The interrupt handler and what it displaced, while playback runs.
struct InstalledHandler {
  bool installed = false;
  // The machine it was installed on: a machine booted since knows nothing
  // of it, so nothing is restored there.
  std::uint32_t machine_generation = 0;
  std::uint8_t vector = 0;
  std::uint8_t card_irq = 0;
  platform::InterruptHandler previous = nullptr;
};
extern InstalledHandler TickHandler;

// Whether a StartPlayback is in force on the running machine.
bool PlaybackRunning();

}  // namespace prism::player
