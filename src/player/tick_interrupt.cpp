// Runs in interrupt context, with interrupts disabled from entry to exit.
// No allocation, no blocking, no host calls.
#include "player/tick_interrupt.h"

#include "platform/pic_ports.h"
#include "platform/port_bus.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/level_meters.h"
#include "player/player_state.h"
#include "player/tick_processing.h"
#include "player/voice_passes.h"

namespace prism::player {

namespace {

constexpr std::uint8_t kTimer1Pending = 0x04;
constexpr std::uint8_t kTimer1InterruptEnable = 0x04;
// Pass A and pass B follow every tick at these interrupts after it.
constexpr std::uint32_t kPassAInterrupt = 4;
constexpr std::uint32_t kPassBInterrupt = 5;

void EndOfInterrupt() {
  platform::Out8(platform::kPicSlaveCommand, platform::kPicEndOfInterrupt);
  platform::Out8(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
}

void Leave() {
  if (Player.UseCardTimer != 0) {
    // Reading the interrupt source clears the card's request.
    ReadRegister8(kIrqSource);
    EndOfInterrupt();
    return;
  }
  if (--Player.ClockChainCount == 0) {
    Player.ClockChainCount = kClockChainInterval;
    // The BIOS clock's own handler ends the interrupt itself.
    if (TickHandler.previous != nullptr) {
      TickHandler.previous();
      return;
    }
  }
  EndOfInterrupt();
}

void Play() {
  ++Player.InterruptCount;
  AgeLevelMeters();
  ++Player.SinceTick;
  const std::uint32_t before = Player.TickPhase;
  // 32-bit phase: a carry out of the add is a tick.
  Player.TickPhase = before + Player.TickStep;
  if (Player.TickPhase < before) {
    TickProcessing();
  } else if (Player.SinceTick == kPassAInterrupt) {
    VoicePassA();
  } else if (Player.SinceTick == kPassBInterrupt) {
    VoicePassB();
  }
}

}  // namespace

void TickInterrupt() {
  if (Player.UseCardTimer != 0) {
    // The card shares its line with other sources; only timer 1 plays.
    if ((ReadCardPort(kGf1IrqStatus) & kTimer1Pending) == 0) {
      Leave();
      return;
    }
    WriteRegister8(kTimerControlRegister, 0);
    WriteRegister8(kTimerControlRegister, kTimer1InterruptEnable);
  }
  if (Player.Paused == 0) Play();
  Leave();
}

}  // namespace prism::player
