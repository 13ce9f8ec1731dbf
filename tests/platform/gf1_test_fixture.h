#pragma once
// A booted machine with its GF1 card, and the register-level helpers that
// the card tests drive it through: every access goes through the ports, as
// the player's does.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gf1.h"
#include "platform/gf1_ports.h"
#include "platform/machine.h"
#include "platform/port_bus.h"
#include "support/machine_fixture.h"

namespace prism::testing {

class Gf1Test : public MachineTest {
 public:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_NE(platform::TheMachine().Card(), nullptr);
    // These tests check the GF1's own samples, before the board's coupling
    // capacitors; gf1_output_stage_test checks the coupling.
    Card().OutputStage().SetCoupling(false);
  }

  platform::Gf1& Card() { return *platform::TheMachine().Card(); }
  std::uint16_t Base() { return Card().config().base_port; }
  std::uint16_t Port(std::uint16_t offset) { return static_cast<std::uint16_t>(Base() + offset); }

  void SelectVoice(int voice) { platform::Out8(Port(platform::kGf1VoiceSelect), static_cast<std::uint8_t>(voice)); }
  void Write8(std::uint8_t reg, std::uint8_t value) {
    platform::Out8(Port(platform::kGf1RegisterSelect), reg);
    platform::Out8(Port(platform::kGf1DataHigh), value);
  }
  void Write16(std::uint8_t reg, std::uint16_t value) {
    platform::Out8(Port(platform::kGf1RegisterSelect), reg);
    platform::Out16(Port(platform::kGf1DataLow), value);
  }
  std::uint8_t Read8(std::uint8_t reg) {
    platform::Out8(Port(platform::kGf1RegisterSelect), reg);
    return platform::In8(Port(platform::kGf1DataHigh));
  }
  std::uint16_t Read16(std::uint8_t reg) {
    platform::Out8(Port(platform::kGf1RegisterSelect), reg);
    return platform::In16(Port(platform::kGf1DataLow));
  }

  void Poke(std::uint32_t address, std::uint8_t value) {
    Write16(platform::kGf1DramAddressLow, static_cast<std::uint16_t>(address & 0xFFFF));
    Write8(platform::kGf1DramAddressHigh, static_cast<std::uint8_t>(address >> 16));
    platform::Out8(Port(platform::kGf1DramData), value);
  }
  std::uint8_t Peek(std::uint32_t address) {
    Write16(platform::kGf1DramAddressLow, static_cast<std::uint16_t>(address & 0xFFFF));
    Write8(platform::kGf1DramAddressHigh, static_cast<std::uint8_t>(address >> 16));
    return platform::In8(Port(platform::kGf1DramData));
  }
  void PokeSamples8(std::uint32_t address, const std::vector<std::int8_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) Poke(address + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(samples[i]));
  }
  void PokeSamples16(std::uint32_t address, const std::vector<std::int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto word = static_cast<std::uint16_t>(samples[i]);
      Poke(address + 2 * static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(word & 0xFF));
      Poke(address + 2 * static_cast<std::uint32_t>(i) + 1, static_cast<std::uint8_t>(word >> 8));
    }
  }

  // A voice address in 20.9 form, written as the player writes it.
  void WriteAddress(std::uint8_t high_reg, std::uint32_t address_fx9) {
    Write16(high_reg, static_cast<std::uint16_t>((address_fx9 >> 16) & 0x1FFF));
    Write16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>(address_fx9 & 0xFFFF));
  }
  std::uint32_t ReadPosition() {
    const std::uint32_t high = Read16(platform::kGf1ReadOffset | platform::kGf1PositionHigh);
    const std::uint32_t low = Read16(platform::kGf1ReadOffset | platform::kGf1PositionLow);
    return ((high & 0x1FFF) << 16) | low;
  }

  // Reset as a player does, then run with output on: `voices` active, all
  // voices and ramps stopped, line output on, latches enabled.
  void ResetCard(int voices, std::uint8_t run_value = 0x07) {
    Write8(platform::kGf1Reset, 0x00);
    Write8(platform::kGf1Reset, 0x01);
    Write8(platform::kGf1ActiveVoices, static_cast<std::uint8_t>(0xC0 | (voices - 1)));
    for (int voice = 31; voice >= 0; --voice) {
      SelectVoice(voice);
      Write8(platform::kGf1VoiceControl, 0x03);
      Write8(platform::kGf1RampControl, 0x03);
    }
    Write8(platform::kGf1Reset, run_value);
    platform::Out8(Port(platform::kGf1MixControl), 0x09);
  }

  // A looping or one-shot voice at full volume, hard left unless told.
  struct VoiceSetup {
    std::uint32_t start = 0, end = 0, position = 0;  // sample addresses (translated for 16-bit)
    std::uint16_t frequency = 0x400;
    std::uint8_t control = 0;                        // voice control bits besides stop
    std::uint16_t volume = 0xFFF0;
    std::uint8_t pan = 0;
  };
  void StartVoice(int voice, const VoiceSetup& setup) {
    SelectVoice(voice);
    Write8(platform::kGf1VoiceControl, 0x03);
    WriteAddress(platform::kGf1LoopStartHigh, setup.start << 9);
    WriteAddress(platform::kGf1LoopEndHigh, setup.end << 9);
    WriteAddress(platform::kGf1PositionHigh, setup.position << 9);
    Write16(platform::kGf1FrequencyControl, setup.frequency);
    Write16(platform::kGf1CurrentVolume, setup.volume);
    Write8(platform::kGf1PanPosition, setup.pan);
    Write8(platform::kGf1RampControl, 0x03);
    Write8(platform::kGf1VoiceControl, setup.control);
  }

  // Runs the machine until the card has made `frames` more frames.
  void AdvanceFrames(std::uint64_t frames) {
    platform::Machine& machine = platform::TheMachine();
    const std::uint64_t target = Card().frame_count() + frames;
    const std::uint64_t ticks_per_frame_floor =
        std::uint64_t{static_cast<std::uint32_t>(Card().active_voices())} * platform::kPitInputHz / platform::kGf1FrameDividend;
    if (frames > 1) machine.AdvanceTo(machine.Now() + (frames - 1) * ticks_per_frame_floor);
    while (Card().frame_count() < target) machine.AdvanceTo(machine.Now() + 1);
  }

  // Everything the card has sent since the last call, as one interleaved
  // run, with the rate of its last chunk.
  struct Output {
    std::uint32_t rate_hz = 0;
    std::vector<std::int16_t> frames;  // left, right, ...
    std::size_t size() const { return frames.size() / 2; }
    std::int16_t left(std::size_t i) const { return frames[2 * i]; }
    std::int16_t right(std::size_t i) const { return frames[2 * i + 1]; }
  };
  Output TakeOutput() {
    Output output;
    for (auto& chunk : platform::TheMachine().Audio().Take()) {
      output.rate_hz = chunk.rate_hz;
      output.frames.insert(output.frames.end(), chunk.frames.begin(), chunk.frames.end());
    }
    return output;
  }
};

}  // namespace prism::testing
