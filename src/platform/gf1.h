#pragma once
// The Gravis UltraSound card with its GF1 chip: 1 MB of sample memory, 32
// voices serviced one after another so that a frame over N active voices
// (14..32) lasts N / 617,400 s, two timers, an IRQ line chosen by the IRQ
// latch and DRAM upload through the DMA channel chosen by the DMA latch.
//
// The card keeps time with the machine: before every port access or DMA
// unit, at its own events (timers, voice IRQs), when the sound is taken and
// at the end of every advance, it renders the frames due by then, so a
// register write takes effect at the exact machine time at which it is made;
// other devices' events leave it be, so it renders in long runs.
// Frames go to the machine's audio stream at the card's own rate.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/clocked_device.h"
#include "platform/dma.h"
#include "platform/gf1_output_stage.h"
#include "platform/gf1_timer.h"
#include "platform/gf1_ultrasnd.h"
#include "platform/gf1_voice.h"
#include "platform/port_bus.h"
#include "platform/zeroed_memory.h"

namespace prism::platform {

class Machine;

class Gf1 : public PortDevice, public ClockedDevice, public DmaDevice {
 public:
  // The card as its set-up program leaves it: latches programmed from the
  // configuration, the GF1 held in reset.
  Gf1(Machine& machine, const Gf1Config& config);
  ~Gf1() override;

  // The card's ports: 2x0, 2x6, 2x8-2xB, 2xF, 3x2-3x5 and 3x7.
  void ClaimPorts(PortBus& ports);

  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;
  // A word to 3x4: the register takes both bytes at once.
  void WriteWord(std::uint16_t port, std::uint16_t value) override;

  Ticks NextEventTime() const override;
  void RunUntil(Ticks now) override;
  bool CatchesUpOnAccess() const override { return true; }

  void DmaReceive(std::uint16_t unit, bool wide) override;
  void DmaReceiveRun(std::span<const std::uint16_t> units, bool wide) override;
  std::uint16_t DmaSend(bool wide) override;
  void DmaTerminalCount(int channel) override;

  const Gf1Config& config() const { return config_; }
  int active_voices() const { return active_voices_; }
  // The rate written into the audio stream: 617,400 / N to the nearest hertz.
  std::uint32_t output_rate_hz() const;
  // Frames made since power-on.
  std::uint64_t frame_count() const { return frame_count_; }
  // The board after the voice sum: the coupling high-pass, the one gain
  // applied before the single clip (1, the default, is unity; 0.5 is
  // -6 dB), and the optional peak limiter in place of the clip.
  void SetMasterGain(float gain) { output_.SetMasterGain(gain); }
  Gf1OutputStage& OutputStage() { return output_; }
  // A listening aid of the emulation, not of the card: voices whose bit is
  // clear still run (addresses, ramps, IRQs), but their samples stay out of
  // the sum. A player's muted channel sits at its volume floor, which the
  // card still sounds (4000h is -72 dB); a solo should be the channel alone.
  void SetHeardVoices(std::uint32_t mask) { heard_voices_ = mask; }
  // The voices' registers, for checks that watch the card from outside.
  std::span<const Gf1Voice, kGf1Voices> Voices() const { return voices_; }
  // The card's memory as the voices and DMA see it.
  std::span<const std::uint8_t> Dram() const { return {dram_.get(), kGf1MemoryBytes}; }

 private:
  // The GF1's state after 4Ch is written with bit 0 clear.
  void ResetGf1();

  void WriteData(bool high_byte, std::uint8_t value);
  std::uint16_t ReadRegister(std::uint8_t reg, bool high_byte);
  void WriteRegister(std::uint8_t reg, std::uint16_t word);
  // The word a register holds as the program sees it, for one-byte writes.
  std::uint16_t RegisterWord(std::uint8_t reg) const;
  bool Is16BitRegister(std::uint8_t reg) const;
  std::uint8_t TakeIrqSource();

  void WriteTimerData(std::uint8_t value);
  void ExpireTimers();
  void StartDramDma();

  // Brings the card to machine time before a port access.
  void CatchUp();
  // Frames due by time t at the current voice count, made and sent out.
  void RenderUntil(Ticks t);
  void RenderFrames(std::uint32_t frames);
  Ticks NextFrameTime() const;
  bool VoiceIrqsArmed() const;
  // Brings the IRQ masks up to date with a voice's control bytes.
  void NoteIrqBits(int number);
  std::uint32_t ActiveVoiceMask() const;
  bool Running() const;

  // 2x6 as the program sees it: the latched sources that are enabled.
  std::uint8_t IrqStatus() const;
  // Raises the IRQ when the line goes from idle to active.
  void UpdateIrqLine();
  int IrqLine() const;
  int DmaChannel() const;

  Machine& machine_;
  Gf1Config config_;
  ZeroedArray<std::uint8_t> dram_;
  std::array<Gf1Voice, kGf1Voices> voices_{};
  int active_voices_ = kGf1MinActiveVoices;

  // Board registers.
  std::uint8_t mix_control_;
  bool latch_write_armed_ = false;  // 2xB takes a latch only as the next write after 2x0
  std::uint8_t irq_latch_;
  std::uint8_t dma_latch_;
  std::uint8_t register_control_ = 0;  // 2xF: nonzero selects the extra registers behind 2xB
  std::uint8_t voice_select_ = 0;
  std::uint8_t register_select_ = 0;

  // Timers and IRQs.
  std::uint8_t timer_index_ = 0;       // last byte written to 2x8
  std::uint8_t timer_masks_ = 0;       // 2x9 b6/b5
  std::uint8_t adlib_status_ = 0;      // 2x8 read
  std::uint8_t timer_control_ = 0;     // 45h
  std::uint8_t timer_latches_ = 0;     // 2x6 b2/b3
  std::array<Gf1Timer, 2> timers_{Gf1Timer(80), Gf1Timer(320)};
  bool irq_line_active_ = false;
  int irq_source_cursor_ = 0;
  // One bit per voice, kept with its control bytes, so that the IRQ line,
  // tested after every port access, needs no pass over the voices: IRQs
  // enabled (wave or ramp), wave IRQ pending, ramp IRQ pending.
  std::uint32_t irq_armed_ = 0;
  std::uint32_t wave_irq_pending_ = 0;
  std::uint32_t ramp_irq_pending_ = 0;

  // DRAM access and DMA.
  std::uint32_t dram_address_ = 0;     // 43h/44h, 20 bits
  std::uint8_t dma_control_ = 0;       // 41h
  std::uint16_t dma_start_ = 0;        // 42h
  bool dma_tc_pending_ = false;
  std::uint32_t dma_address_ = 0;      // the next DRAM byte of the running transfer
  std::uint32_t dma_byte_index_ = 0;
  std::uint8_t sampling_frequency_ = 0;  // 48h
  std::uint8_t sampling_control_ = 0;    // 49h
  std::uint8_t joystick_trim_ = 29;      // 4Bh
  std::uint8_t reset_ = 0;               // 4Ch

  // The frame clock: phase counts machine time in units of 1 / (617,400 x
  // 1,193,182) s, so that a frame over N voices is N x 1,193,182 units and an
  // input clock is 617,400.
  Ticks time_ = 0;
  std::uint64_t frame_phase_ = 0;
  std::uint64_t frame_count_ = 0;
  Gf1OutputStage output_;
  std::uint32_t heard_voices_ = 0xFFFF'FFFFu;

  // A block's sums and samples, kept with the card rather than on the
  // stack of whichever thread renders (a web worker's is small).
  struct RenderBuffers;
  std::unique_ptr<RenderBuffers> buffers_;
};

}  // namespace prism::platform
