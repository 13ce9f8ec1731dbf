// Playback of arbitrary modules: a load, then 256 interrupts of the tick
// interrupt on the emulated card, with every voice pass. After each
// interrupt the channels keep their documented ranges and every voice the
// player set running addresses only card memory that the load filled; at
// the end the card has mixed every frame that the time played asks for.
// Any breach aborts, which the fuzzer reports as a finding.
//
// Input: byte 0 chooses the shaping (bits 0-1: as is, MOD, XM, as is), the
// tick timer (bit 2: the card's timer 1 instead of the PC timer) and the
// upload path (bit 3: DMA); byte 1 is the amplification; the rest is the
// module file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "load_fuzzing.h"
#include "platform/gf1.h"
#include "platform/machine.h"
#include "player/card_access.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/song_limits.h"

namespace {

using prism::platform::Gf1;
using prism::platform::Gf1Voice;

inline constexpr std::uint32_t kInterruptsPlayed = 256;
// The card volume of the player's VolumeTable entry 0 (4000h) as the card's
// 12-bit volume index: the quietest the player sets.
inline constexpr std::uint16_t kSilentVolume = 0x400;
inline constexpr prism::platform::Ticks kPcTimerPeriod = prism::platform::kPitInputHz / 1000;

[[noreturn]] void Breach(const char* what, unsigned where, unsigned value) {
  std::fprintf(stderr, "playback fuzz: %s (%u: %u)\n", what, where, value);
  std::abort();
}

void Check(bool holds, const char* what, unsigned where, unsigned value) {
  if (!holds) Breach(what, where, value);
}

// A byte address of card memory lies in what the load placed in its bank
// (samples and their guard bytes; BankUsage counts both).
bool InPlacedMemory(std::uint32_t byte_address) {
  const std::uint32_t bank = (byte_address >> 18) & 3;
  return byte_address % prism::player::kCardBankBytes < prism::player::Song.BankUsage[bank];
}

std::uint32_t VoiceByteAddress(const Gf1Voice& voice, std::uint32_t fx9) {
  const std::uint32_t address = (fx9 >> prism::platform::kAddressFractionBits) & 0xFFFFF;
  return (voice.control & prism::platform::kVoice16Bit) != 0 ? prism::platform::WideSampleByteAddress(address)
                                                             : address;
}

void CheckState(const Gf1& card) {
  using namespace prism::player;
  const unsigned channels = std::min<unsigned>(Song.PlayedChannelCount, kMaxChannels);
  for (unsigned c = 0; c < channels; ++c) {
    const ChannelState& ch = Channels[c];
    Check(ch.Volume <= 64, "channel volume", c, ch.Volume);
    Check(ch.BaseVolume <= 64, "channel base volume", c, ch.BaseVolume);
    Check(ch.OutVolume <= 256, "channel out volume", c, ch.OutVolume);
    Check(ch.Level <= 64, "channel level", c, ch.Level);
    Check(ch.Period >= 1, "channel period", c, ch.Period);
    Check(ch.PlayOctave <= 10, "channel octave", c, ch.PlayOctave);
  }
  Check(GetGlobalVolume() <= 64, "global volume", 0, GetGlobalVolume());
  Check(Song.SongLength == 0 || GetOrder() < Song.SongLength, "order", GetOrder(), Song.SongLength);
  const std::span<const Gf1Voice, prism::platform::kGf1Voices> voices = card.Voices();
  for (unsigned v = 0; v < ActiveVoices(); ++v) {
    const Gf1Voice& voice = voices[v];
    // A voice held at the volume table's floor with no ramp is not heard:
    // the player starts a sample without data (length 0, no place in card
    // memory) that way, at address 0, and the card stops it at its end on
    // the next frame.
    const bool heard = voice.volume > kSilentVolume || voice.RampRunning();
    if (!voice.WaveRunning() || !heard) continue;
    // The card runs toward the end forward and toward the loop start
    // backward; a looping voice goes to both. A boundary it never reaches
    // (the loop start of a forward one-shot) may hold anything.
    const bool loops = (voice.control & prism::platform::kVoiceLoop) != 0;
    const bool backward = (voice.control & prism::platform::kVoiceBackward) != 0;
    if (loops || backward) {
      Check(InPlacedMemory(VoiceByteAddress(voice, voice.start_fx9)), "voice loop start outside the samples", v,
            voice.start_fx9 >> 9);
    }
    if (loops || !backward) {
      Check(InPlacedMemory(VoiceByteAddress(voice, voice.end_fx9)), "voice end outside the samples", v,
            voice.end_fx9 >> 9);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prism::fuzzing::BootFuzzMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace prism;
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t amplification = data[1];
  const std::span<const std::uint8_t> file(data + 2, size - 2);
  std::vector<std::uint8_t> bytes;
  switch (control & 3) {
    case 1: bytes = fuzzing::ShapeAsMod(file); break;
    case 2: bytes = fuzzing::ShapeAsXm(file); break;
    default: bytes.assign(file.begin(), file.end()); break;
  }
  if (fuzzing::Load(bytes, (control & 8) != 0) != 0) {
    player::FreeModule();
    return 0;
  }

  platform::Machine& machine = platform::TheMachine();
  Gf1& card = *machine.Card();
  machine.Audio().Take();
  player::StartPlayback(amplification, 36, (control & 4) != 0 ? 1 : 0);
  // The card mixes when it is accessed or has an event due: bring it to
  // now, so that the frames counted below are those of the time played.
  const auto card_frames_now = [&] {
    platform::MachineLock lock(machine);
    card.RunUntil(machine.Now());
    return card.frame_count();
  };
  const platform::Ticks started = machine.Now();
  const std::uint64_t frames_before = card_frames_now();
  const std::uint32_t target = player::Player.InterruptCount + kInterruptsPlayed;
  // A PC-timer period holds one interrupt of that timer, one or two of the
  // card's.
  for (std::uint32_t steps = 0; player::Player.InterruptCount < target; ++steps) {
    Check(steps < 2 * kInterruptsPlayed + 16, "the tick interrupt stopped coming", steps,
          player::Player.InterruptCount);
    machine.AdvanceTo(machine.Now() + kPcTimerPeriod);
    CheckState(card);
  }

  // The mix: one frame per 617,400 / N of a second at N active voices,
  // every one of them in the stream. The part of a frame run before the
  // load set N counts toward the new length, which can make up to 32 / N
  // frames more.
  const std::uint64_t frames = card_frames_now() - frames_before;
  const auto voices = static_cast<std::uint32_t>(card.active_voices());
  const std::uint64_t expected =
      (machine.Now() - started) * platform::kGf1FrameDividend / (std::uint64_t{voices} * platform::kPitInputHz);
  Check(frames + 1 >= expected && frames <= expected + 1 + platform::kGf1Voices / voices, "frames mixed",
        static_cast<unsigned>(frames), static_cast<unsigned>(expected));
  std::uint64_t streamed = 0;
  for (const platform::AudioChunk& chunk : machine.Audio().Take()) streamed += chunk.frames.size() / 2;
  Check(streamed == frames, "frames streamed", static_cast<unsigned>(streamed), static_cast<unsigned>(frames));

  player::StopPlayback();
  player::FreeModule();
  return 0;
}
