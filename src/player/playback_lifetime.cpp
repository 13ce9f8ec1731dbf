// StartPlayback and StopPlayback: the playback state set up, the timer,
// interrupt controller and vector work, and the way back.
#include <algorithm>

#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/pic_ports.h"
#include "platform/pit_ports.h"
#include "platform/port_bus.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/channel_pan.h"
#include "player/level_meters.h"
#include "player/load_module.h"
#include "player/pitch_tables.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player/tick_interrupt.h"
#include "player/tick_rate.h"
#include "player/voice_tick.h"
#include "player/volume_table.h"

namespace prism::player {

PlayerState Player;
std::array<ChannelState, kMaxChannels> Channels;
std::array<std::uint16_t, kVolumeTableEntries> VolumeTable{};
InstalledHandler TickHandler;

namespace {

constexpr std::uint8_t kPitSquareWaveChannel0 = 0x36;  // channel 0, low then high byte, mode 3
// Divisor 1,193 (04A9h): about 1,000.15 interrupts a second.
constexpr std::uint8_t kPlayerDivisorLow = kPlayerTimerDivisor & 0xFF;
constexpr std::uint8_t kPlayerDivisorHigh = kPlayerTimerDivisor >> 8;
constexpr std::uint8_t kTimer1Preload = 0xF6;         // 10 x 80 us = 800 us
constexpr std::uint8_t kTimer1InterruptEnable = 0x04;
constexpr std::uint8_t kTimerCommand = 0x04;           // base + 8: the timer command index
constexpr std::uint8_t kStartTimer1 = 0x01;            // base + 9
constexpr std::uint8_t kTimerVector = platform::kMasterVectorBase;
constexpr std::uint8_t kSlaveVectorBaseBelowIrq8 = 0x68;  // irq 8..15 on vectors 70h..77h

std::uint8_t VectorOfIrq(std::uint8_t irq) {
  return irq < 8 ? static_cast<std::uint8_t>(irq + platform::kMasterVectorBase)
                 : static_cast<std::uint8_t>(irq + kSlaveVectorBaseBelowIrq8);
}

// Both masks are read and written back, with the interrupt's bit changed in
// its own controller's.
void SetIrqMasked(std::uint8_t irq, bool masked) {
  std::uint8_t master = platform::In8(platform::kPicMasterData);
  std::uint8_t slave = platform::In8(platform::kPicSlaveData);
  std::uint8_t& mask = irq < 8 ? master : slave;
  const auto bit = static_cast<std::uint8_t>(1u << (irq & 7));
  mask = masked ? static_cast<std::uint8_t>(mask | bit) : static_cast<std::uint8_t>(mask & ~bit);
  platform::Out8(platform::kPicMasterData, master);
  platform::Out8(platform::kPicSlaveData, slave);
}

void ResetChannels(std::int8_t spread) {
  for (std::uint8_t c = 0; c < kMaxChannels; ++c) {
    ChannelState& ch = Channels[c];
    ch = ChannelState{};
    ch.Instrument = kNoInstrumentNumber;
    ch.PrevInstrument = kNoInstrumentNumber;
    ch.ChannelScale = kNeutralChannelScale;
    ch.Period = kStartPeriod;
    ch.Command = 0x7F;
    ch.PrevCommand = 0x7F;
    const SidePan side = PanOfSide(ChannelSide[c], spread);
    ch.BasePan = side.pan;
    ch.Pan = side.pan;
    SendPanPosition(c, side.position);
  }
  ResetLevelTimers();
}

void InstallCardTimer() {
  const std::uint8_t irq = CardIrq();
  WriteCardPort(kGf1MixControl, static_cast<std::uint8_t>(kMixLatchesOn | kMixSelectIrqLatch | MixInputBits()));
  WriteCardPort(kGf1IrqDmaLatch, kIrqLatch[irq & 0x0F]);
  SetIrqMasked(irq, false);
  TickHandler.vector = VectorOfIrq(irq);
  TickHandler.card_irq = irq;
  TickHandler.previous = platform::DosGetVector(TickHandler.vector);
  platform::DosSetVector(TickHandler.vector, &TickInterrupt);
  WriteRegister8(kTimer1Count, kTimer1Preload);
  WriteRegister8(kTimerControlRegister, kTimer1InterruptEnable);
  WriteCardPort(kGf1TimerControl, kTimerCommand);
  WriteCardPort(kGf1TimerData, kStartTimer1);
}

void InstallPcTimer() {
  WriteCardPort(kGf1MixControl, MixInputBits());
  Player.ClockChainCount = kClockChainInterval;
  TickHandler.vector = kTimerVector;
  TickHandler.previous = platform::DosGetVector(kTimerVector);
  platform::DosSetVector(kTimerVector, &TickInterrupt);
  platform::Out8(platform::kPitControl, kPitSquareWaveChannel0);
  platform::Out8(platform::kPitChannel0, kPlayerDivisorLow);
  platform::Out8(platform::kPitChannel0, kPlayerDivisorHigh);
}

}  // namespace

bool PlaybackRunning() {
  return TickHandler.installed && TickHandler.machine_generation == platform::MachineGeneration() &&
         platform::MachineIsRunning();
}

void StartPlayback(std::uint8_t amplification, std::int8_t stereo_spread, std::uint8_t use_card_timer) {
  StopPlayback();
  // Nothing is loaded (or the last load failed): there is no song to play.
  if (!PatternBlock.held()) return;
  platform::InterruptsOff guard;

  Player.UseCardTimer = use_card_timer == 1 && CardPresent() && CardIrq() != 0 && CardIrqUsable() ? 1 : 0;
  Player.InterruptRate = Player.UseCardTimer == 1 ? kCardTimerRate : kPcTimerRate;
  Player.RateFactor = FrequencyDividend();

  RebuildVolumeTable(AmplificationFactor(amplification, Song.PlayedChannelCount));
  SetResetVolumeBase(VolumeTable[0]);

  Player.GlobalVolume = std::min<std::uint16_t>(Song.InitialGlobalVolume, 64);
  const std::uint16_t speed = Song.InitialSpeed != 0 ? Song.InitialSpeed : 6;
  Player.Speed = speed;
  Player.ResetSpeed = speed;
  Player.TickCountdown = speed;
  Player.ResetTempo = Song.InitialTempo;
  ApplyTempo(Song.InitialTempo);

  Player.TickPhase = 0;
  Player.SinceTick = 0;
  Player.InterruptCount = 0;
  Player.LoopCount = 0;
  Player.Paused = 0;
  Player.DelayActive = 0;
  Player.DelayCount = 0;
  Player.DelayRow = 0;
  Player.ChannelMask = 0xFFFF'FFFFu;
  Player.RowCounter = 0;
  Player.OrderCounter = 1;
  Player.VibratoWave = WaveformTables[kSineWave].data();
  Player.TremoloWave = WaveformTables[kSineWave].data();
  Player.MasterVolume = 64;
  // A second start begins as cleanly as the first: GetRow reads 0 before
  // the first row, and no break, jump or loop of the last playback is left.
  Player.LastRowStarted = 0;
  Player.JumpPending = 0;
  Player.JumpOrder = 0;
  Player.BreakRow = 0;
  Player.PrevBreakRow = 0;
  Player.BreakGuard = 0;
  Player.SongLoopJump = 0;
  Player.SongLoopCount = 0;
  Player.SongLoopRow = 0;

  ResetChannels(stereo_spread);
  Player.SavedMixControl = ReadCardPort(kGf1MixControl);

  if (Player.UseCardTimer == 1) {
    InstallCardTimer();
  } else {
    InstallPcTimer();
  }
  TickHandler.installed = true;
  TickHandler.machine_generation = platform::MachineGeneration();
  SetPlaybackStopper(&StopPlayback);
}

void StopPlayback() {
  if (!PlaybackRunning()) {
    // A handler left on a machine that has since gone is nobody's.
    TickHandler.installed = false;
    return;
  }
  {
    platform::InterruptsOff guard;
    WriteCardPort(kGf1MixControl, static_cast<std::uint8_t>(Player.SavedMixControl | MixInputBits()));
    if (Player.UseCardTimer == 1) {
      SetIrqMasked(TickHandler.card_irq, true);
      platform::DosSetVector(TickHandler.vector, TickHandler.previous);
      WriteRegister8(kTimerControlRegister, 0);
    } else {
      // Back to divisor 65,536: the BIOS clock's 18.2 Hz.
      platform::Out8(platform::kPitControl, kPitSquareWaveChannel0);
      platform::Out8(platform::kPitChannel0, 0);
      platform::Out8(platform::kPitChannel0, 0);
      platform::DosSetVector(kTimerVector, TickHandler.previous);
    }
    TickHandler.installed = false;
  }
  {
    // Every active voice, so that a PlaySample voice above the song's
    // channels falls silent too.
    platform::InterruptsOff guard;
    for (std::uint16_t voice = 0; voice < ActiveVoices(); ++voice) {
      SelectVoice(static_cast<std::uint8_t>(voice));
      StopSelectedVoice();
    }
    Player.InterruptCount = 0;
  }
}

}  // namespace prism::player
