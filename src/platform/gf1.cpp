#include "platform/gf1.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gf1_gain.h"
#include "platform/gf1_mixer.h"
#include "platform/gf1_ports.h"
#include "platform/machine.h"

namespace prism::platform {

namespace {

// Frames rendered per pass over the voices: enough that a voice's set-up
// is rare next to its frames, few enough that the sums stay in the first
// level cache. (Events come more often: a run between two is one block.)
constexpr std::uint32_t kBlockFrames = 2048;

constexpr std::uint16_t Merge(std::uint16_t word, bool high_byte, std::uint8_t value) {
  return high_byte ? static_cast<std::uint16_t>((word & 0x00FF) | (value << 8))
                   : static_cast<std::uint16_t>((word & 0xFF00) | value);
}

// The b7 write rule of 00h and 0Dh.
constexpr std::uint8_t WithIrqRule(std::uint8_t value, std::uint8_t pending_bit) {
  const bool force = (value & kForceIrq) == kForceIrq;
  return static_cast<std::uint8_t>((value & ~pending_bit) | (force ? pending_bit : 0));
}

}  // namespace

struct Gf1::RenderBuffers {
  std::array<float, kBlockFrames> left;
  std::array<float, kBlockFrames> right;
  std::array<float, kBlockFrames> unheard_left;
  std::array<float, kBlockFrames> unheard_right;
  std::array<std::int16_t, 2 * kBlockFrames> out;
};

Gf1::Gf1(Machine& machine, const Gf1Config& config)
    : machine_(machine),
      config_(config),
      dram_(MakeZeroedArray<std::uint8_t>(kGf1MemoryBytes)),
      mix_control_(kMixAfterInit),
      irq_latch_(IrqLatchCode(config.irq)),
      dma_latch_(DmaLatchCode(config.dma_channel)),
      time_(machine.Now()),
      buffers_(std::make_unique<RenderBuffers>()) {
  ResetGf1();
}

Gf1::~Gf1() = default;

void Gf1::ClaimPorts(PortBus& ports) {
  const std::uint16_t base = config_.base_port;
  ports.Claim(static_cast<std::uint16_t>(base + kGf1MixControl), 1, this);
  ports.Claim(static_cast<std::uint16_t>(base + kGf1IrqStatus), 1, this);
  ports.Claim(static_cast<std::uint16_t>(base + kGf1TimerIndex), kGf1LatchData - kGf1TimerIndex + 1, this);
  ports.Claim(static_cast<std::uint16_t>(base + kGf1RegisterControl), 1, this);
  ports.Claim(static_cast<std::uint16_t>(base + kGf1VoiceSelect), kGf1DataHigh - kGf1VoiceSelect + 1, this);
  ports.Claim(static_cast<std::uint16_t>(base + kGf1DramData), 1, this);
}

void Gf1::ResetGf1() {
  for (Gf1Voice& voice : voices_) {
    voice.control = kVoiceStopped;
    voice.ramp_control = kRampStopped;
    voice.volume = 0;
    voice.pan = 7;
  }
  for (int number = 0; number < kGf1Voices; ++number) NoteIrqBits(number);
  active_voices_ = kGf1MinActiveVoices;
  for (Gf1Timer& timer : timers_) {
    timer.Stop();
    timer.preload = 0xFF;
  }
  timer_control_ = 0;
  timer_latches_ = 0;
  adlib_status_ = 0;
  dma_control_ = 0;
  dma_tc_pending_ = false;
  sampling_control_ = 0;
}

std::uint32_t Gf1::output_rate_hz() const {
  const auto voices = static_cast<std::uint32_t>(active_voices_);
  return (kGf1FrameDividend + voices / 2) / voices;
}

bool Gf1::Running() const { return (reset_ & (kResetRun | kResetDacEnable)) == (kResetRun | kResetDacEnable); }

// --- time ---

Ticks Gf1::NextFrameTime() const {
  const std::uint64_t frame_units = std::uint64_t{static_cast<std::uint32_t>(active_voices_)} * kPitInputHz;
  const std::uint64_t missing = frame_units - frame_phase_;
  return time_ + (missing + kGf1FrameDividend - 1) / kGf1FrameDividend;
}

void Gf1::NoteIrqBits(int number) {
  const Gf1Voice& voice = voices_[static_cast<std::size_t>(number)];
  const std::uint32_t bit = 1u << number;
  const auto note = [bit](std::uint32_t& mask, bool set) { mask = set ? mask | bit : mask & ~bit; };
  note(irq_armed_, (voice.control & kVoiceIrqEnable) != 0 || (voice.ramp_control & kRampIrqEnable) != 0);
  note(wave_irq_pending_, (voice.control & kVoiceIrqPending) != 0);
  note(ramp_irq_pending_, (voice.ramp_control & kRampIrqPending) != 0);
}

std::uint32_t Gf1::ActiveVoiceMask() const {
  return active_voices_ >= 32 ? 0xFFFFFFFFu : (1u << active_voices_) - 1;
}

bool Gf1::VoiceIrqsArmed() const { return Running() && (irq_armed_ & ActiveVoiceMask()) != 0; }

Ticks Gf1::NextEventTime() const {
  Ticks next = std::min(timers_[0].NextExpiry(), timers_[1].NextExpiry());
  // A voice that can raise an IRQ does so on a frame; the machine then runs
  // the card frame by frame, so that the IRQ comes at its own moment.
  if (VoiceIrqsArmed()) next = std::min(next, NextFrameTime());
  return next;
}

void Gf1::CatchUp() {
  // Port accesses come in runs at one machine time: most find the card
  // there already.
  if (const Ticks now = machine_.Now(); time_ < now) RunUntil(now);
}

void Gf1::RunUntil(Ticks now) {
  // A handler that an IRQ raised here runs at once and may access the card;
  // its catch-up goes through this same loop, which keeps no state across
  // the raise.
  while (time_ < now) {
    Ticks next = std::min({now, timers_[0].NextExpiry(), timers_[1].NextExpiry()});
    if (VoiceIrqsArmed()) next = std::min(next, NextFrameTime());
    next = std::max(next, time_);
    RenderUntil(next);
    ExpireTimers();
    UpdateIrqLine();
  }
}

void Gf1::RenderUntil(Ticks t) {
  if (t <= time_) return;
  const std::uint64_t frame_units = std::uint64_t{static_cast<std::uint32_t>(active_voices_)} * kPitInputHz;
  frame_phase_ += (t - time_) * kGf1FrameDividend;
  time_ = t;
  std::uint64_t frames = frame_phase_ / frame_units;
  frame_phase_ -= frames * frame_units;
  while (frames > 0) {
    const auto block = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, kBlockFrames));
    RenderFrames(block);
    frames -= block;
  }
}

void Gf1::RenderFrames(std::uint32_t frames) {
  RenderBuffers& b = *buffers_;
  std::array<HeldOutput, kGf1Voices> held;
  std::uint32_t held_count = 0;
  std::fill_n(b.left.begin(), frames, 0.0f);
  std::fill_n(b.right.begin(), frames, 0.0f);
  // The GF1 services voices only while it runs with its DAC on; the line
  // output switch of 2x0 mutes the card without stopping it.
  if (Running()) {
    // Voices left out of the sum go on running into sums that nobody hears.
    if ((~heard_voices_ & ActiveVoiceMask()) != 0) {
      std::fill_n(b.unheard_left.begin(), frames, 0.0f);
      std::fill_n(b.unheard_right.begin(), frames, 0.0f);
    }
    // Voices that stand still (unused, or stopped at their ends) each add
    // the same to every frame. Those of the heard sum wait, in their order,
    // for its next moving voice and then go in together: one pass over the
    // frames instead of one each, with the same additions. The last of them
    // go in as the output stage takes each frame. Nothing reads the sums
    // nobody hears: their held voices need add nothing.
    const auto add_waiting = [&] {
      if (held_count == 0) return;
      AddHeldOutputs(held.data(), held_count, frames, b.left.data(), b.right.data());
      held_count = 0;
    };
    for (int number = 0; number < active_voices_; ++number) {
      const bool heard = ((heard_voices_ >> number) & 1) != 0;
      Gf1Voice& voice = voices_[number];
      if (!voice.WaveRunning() && !voice.RampRunning()) {
        // (Not through HeldOutputOf: its optional went by the stack, whose
        // halves were read back as one before they had landed.)
        const HeldOutput output = StillOutputOf(voice, dram_.get());
        if (heard && !output.Silent()) held[held_count++] = output;
      } else {
        if (heard) add_waiting();
        MixVoice(voice, dram_.get(), frame_count_, frames, heard ? b.left.data() : b.unheard_left.data(),
                 heard ? b.right.data() : b.unheard_right.data());
      }
      NoteIrqBits(number);
    }
  }
  // The board's output stage follows the DAC whether or not the voices run.
  output_.SetFrameRate(static_cast<double>(kGf1FrameDividend) / active_voices_);
  output_.Process(VoiceSums{b.left.data(), b.right.data(), held.data(), held_count}, b.out.data(), frames,
                  Running() && (mix_control_ & kMixLineOutOff) == 0);
  frame_count_ += frames;
  machine_.Audio().Append(output_rate_hz(), b.out.data(), frames);
}

void Gf1::ExpireTimers() {
  static constexpr std::array<std::uint8_t, 2> kExpiredFlag = {kAdlibTimer1Expired, kAdlibTimer2Expired};
  static constexpr std::array<std::uint8_t, 2> kMask = {kTimerMask1, kTimerMask2};
  static constexpr std::array<std::uint8_t, 2> kEnable = {kTimer1IrqEnable, kTimer2IrqEnable};
  static constexpr std::array<std::uint8_t, 2> kLatch = {kStatusTimer1, kStatusTimer2};
  for (std::size_t number = 0; number < timers_.size(); ++number) {
    Gf1Timer& timer = timers_[number];
    while (timer.running() && timer.NextExpiry() <= time_) {
      if ((timer_masks_ & kMask[number]) == 0) adlib_status_ |= static_cast<std::uint8_t>(kExpiredFlag[number] | kAdlibAnyExpired);
      if ((timer_control_ & kEnable[number]) != 0) timer_latches_ |= kLatch[number];
      timer.Expire();
    }
  }
}

// --- IRQs ---

std::uint8_t Gf1::IrqStatus() const {
  std::uint8_t status = timer_latches_ & static_cast<std::uint8_t>(timer_control_ & (kTimer1IrqEnable | kTimer2IrqEnable));
  if (dma_tc_pending_ && (dma_control_ & kDmaTcIrqEnable) != 0) status |= kStatusDmaTc;
  // Bit 2 of 4Ch gates the voices' IRQs only.
  if ((reset_ & kResetMasterIrq) != 0) {
    if ((wave_irq_pending_ & ActiveVoiceMask()) != 0) status |= kStatusWave;
    if ((ramp_irq_pending_ & ActiveVoiceMask()) != 0) status |= kStatusRamp;
  }
  return status;
}

int Gf1::IrqLine() const {
  if ((mix_control_ & kMixLatchesEnabled) == 0) return 0;
  const int line = kIrqByLatchCode[irq_latch_ & 7];
  // ISA's IRQ 2 pin arrives at the AT's second controller as IRQ 9.
  return line == 2 ? 9 : line;
}

int Gf1::DmaChannel() const { return kDmaByLatchCode[dma_latch_ & 7]; }

void Gf1::UpdateIrqLine() {
  const int line = IrqLine();
  const bool active = line != 0 && IrqStatus() != 0;
  // One interrupt per rise of the line: every source has to be cleared before
  // the next one can interrupt.
  const bool rose = active && !irq_line_active_;
  irq_line_active_ = active;
  if (rose) machine_.RaiseIrq(line);
}

std::uint8_t Gf1::TakeIrqSource() {
  for (int scanned = 0; scanned < active_voices_; ++scanned) {
    const int number = (irq_source_cursor_ + scanned) % active_voices_;
    Gf1Voice& voice = voices_[number];
    const bool wave = (voice.control & kVoiceIrqPending) != 0;
    const bool ramp = (voice.ramp_control & kRampIrqPending) != 0;
    if (!wave && !ramp) continue;
    voice.control &= static_cast<std::uint8_t>(~kVoiceIrqPending);
    voice.ramp_control &= static_cast<std::uint8_t>(~kRampIrqPending);
    NoteIrqBits(number);
    irq_source_cursor_ = (number + 1) % active_voices_;
    return static_cast<std::uint8_t>(number | kSourceAlwaysSet | (wave ? 0 : kSourceNoWave) | (ramp ? 0 : kSourceNoRamp));
  }
  return static_cast<std::uint8_t>((irq_source_cursor_ & 0x1F) | kSourceAlwaysSet | kSourceNoWave | kSourceNoRamp);
}

// --- ports ---

namespace {

// The registers whose writes can set, clear or gate an IRQ source; the
// others (addresses, volumes, frequencies) cannot change the line.
bool SourcesIrqs(std::uint8_t reg) {
  switch (reg) {
    case kGf1VoiceControl:
    case kGf1RampControl:
    case kGf1ActiveVoices:
    case kGf1DmaControl:
    case kGf1TimerControl:
    case kGf1Reset: return true;
    default: return false;
  }
}

}  // namespace

std::uint8_t Gf1::Read(std::uint16_t port) {
  CatchUp();
  switch (static_cast<std::uint16_t>(port - config_.base_port)) {
    case kGf1IrqStatus: return IrqStatus();
    case kGf1TimerIndex: return adlib_status_;
    case kGf1TimerEcho: return timer_index_;
    case kGf1RegisterControl: return register_control_;
    case kGf1VoiceSelect: return voice_select_;
    case kGf1RegisterSelect: return register_select_;
    case kGf1DataLow: return static_cast<std::uint8_t>(ReadRegister(register_select_, false) & 0xFF);
    case kGf1DataHigh: {
      const std::uint8_t value = static_cast<std::uint8_t>(ReadRegister(register_select_, true) >> 8);
      UpdateIrqLine();
      return value;
    }
    case kGf1DramData: return dram_[dram_address_];
    // 2x0 and the latch ports cannot be read: the bus floats.
    default: return 0xFF;
  }
}

void Gf1::Write(std::uint16_t port, std::uint8_t value) {
  CatchUp();
  const auto offset = static_cast<std::uint16_t>(port - config_.base_port);
  const bool armed = latch_write_armed_;
  latch_write_armed_ = false;
  switch (offset) {
    case kGf1MixControl:
      mix_control_ = value;
      latch_write_armed_ = true;
      break;
    case kGf1LatchData:
      // Behind 2xB sit the two latches only while 2xF is 0; a latch is
      // programmed only by the write that follows a 2x0 write.
      if (armed && register_control_ == 0) {
        if ((mix_control_ & kMixSelectIrqLatch) != 0) {
          irq_latch_ = value;
        } else {
          dma_latch_ = value;
        }
      }
      break;
    case kGf1TimerData: WriteTimerData(value); break;
    case kGf1DataLow:
    case kGf1DataHigh:
      WriteData(offset == kGf1DataHigh, value);
      if (!SourcesIrqs(register_select_)) return;
      break;
    // The selects and card memory touch no source of an IRQ, and RunUntil
    // has brought the line up to date: nothing to raise.
    case kGf1RegisterControl: register_control_ = value; return;
    case kGf1TimerIndex: timer_index_ = value; return;
    case kGf1VoiceSelect: voice_select_ = value & 0x1F; return;
    case kGf1RegisterSelect: register_select_ = value; return;
    case kGf1DramData: dram_[dram_address_] = value; return;
    default: break;
  }
  UpdateIrqLine();
}

void Gf1::WriteWord(std::uint16_t port, std::uint16_t value) {
  if (static_cast<std::uint16_t>(port - config_.base_port) != kGf1DataLow) return PortDevice::WriteWord(port, value);
  // The player writes its 16-bit registers so, a few hundred times a tick.
  // The pair ends as its two writes would: no time passes between them;
  // a 16-bit register keeps both halves of what it is written (the low one
  // merged into it first is read back and replaced by the high one's
  // write); an 8-bit register takes the high byte alone; and the registers
  // that can move the IRQ line are all 8-bit, so the line is looked at
  // once, after the byte that acts, as after the second write. (The low
  // byte's look finds it as the catch-up left it.)
  CatchUp();
  latch_write_armed_ = false;
  const std::uint8_t reg = register_select_;
  if (Is16BitRegister(reg)) {
    WriteRegister(reg, value);
    return;
  }
  WriteRegister(reg, static_cast<std::uint16_t>(value & 0xFF00));
  if (SourcesIrqs(reg)) UpdateIrqLine();
}

void Gf1::WriteTimerData(std::uint8_t value) {
  // 2x9 is timer data only after 04h went to 2x8.
  if (timer_index_ != kTimerDataIndex) return;
  if ((value & kTimerClearExpired) != 0) {
    adlib_status_ = 0;
    return;
  }
  timer_masks_ = value & (kTimerMask1 | kTimerMask2);
  static constexpr std::array<std::uint8_t, 2> kStart = {kTimerStart1, kTimerStart2};
  for (std::size_t number = 0; number < timers_.size(); ++number) {
    if ((value & kStart[number]) != 0) {
      timers_[number].Start(time_);
    } else {
      timers_[number].Stop();
    }
  }
}

// --- the register file ---

bool Gf1::Is16BitRegister(std::uint8_t reg) const {
  switch (reg) {
    case kGf1FrequencyControl:
    case kGf1LoopStartHigh:
    case kGf1LoopStartLow:
    case kGf1LoopEndHigh:
    case kGf1LoopEndLow:
    case kGf1CurrentVolume:
    case kGf1PositionHigh:
    case kGf1PositionLow:
    case kGf1DmaStart:
    case kGf1DramAddressLow:
      return true;
    default:
      return false;
  }
}

void Gf1::WriteData(bool high_byte, std::uint8_t value) {
  const std::uint8_t reg = register_select_;
  if (Is16BitRegister(reg)) {
    // Each byte lands in its half of the register as it comes, so a word
    // written low byte first takes effect whole with its high byte.
    WriteRegister(reg, Merge(RegisterWord(reg), high_byte, value));
  } else if (high_byte) {
    // 8-bit registers take their value from the high byte of the data path.
    WriteRegister(reg, static_cast<std::uint16_t>(value << 8));
  }
}

std::uint16_t Gf1::RegisterWord(std::uint8_t reg) const {
  const Gf1Voice& voice = voices_[voice_select_];
  switch (reg) {
    case kGf1FrequencyControl: return voice.frequency;
    case kGf1LoopStartHigh: return AddressHighWord(voice.start_fx9);
    case kGf1LoopStartLow: return AddressLowWord(voice.start_fx9);
    case kGf1LoopEndHigh: return AddressHighWord(voice.end_fx9);
    case kGf1LoopEndLow: return AddressLowWord(voice.end_fx9);
    case kGf1CurrentVolume: return static_cast<std::uint16_t>(voice.volume << 4);
    case kGf1PositionHigh: return AddressHighWord(voice.position_fx9);
    case kGf1PositionLow: return AddressLowWord(voice.position_fx9);
    case kGf1DmaStart: return dma_start_;
    case kGf1DramAddressLow: return static_cast<std::uint16_t>(dram_address_ & 0xFFFF);
    default: return 0;
  }
}

void Gf1::WriteRegister(std::uint8_t reg, std::uint16_t word) {
  Gf1Voice& voice = voices_[voice_select_];
  const auto byte = static_cast<std::uint8_t>(word >> 8);
  switch (reg) {
    case kGf1VoiceControl:
      voice.control = WithIrqRule(byte, kVoiceIrqPending);
      NoteIrqBits(voice_select_);
      break;
    case kGf1FrequencyControl: voice.frequency = word; break;
    case kGf1LoopStartHigh: voice.start_fx9 = WithAddressHigh(voice.start_fx9, word); break;
    case kGf1LoopStartLow: voice.start_fx9 = WithAddressLow(voice.start_fx9, word & kBoundaryLowMask); break;
    case kGf1LoopEndHigh: voice.end_fx9 = WithAddressHigh(voice.end_fx9, word); break;
    case kGf1LoopEndLow: voice.end_fx9 = WithAddressLow(voice.end_fx9, word & kBoundaryLowMask); break;
    case kGf1RampRate: voice.ramp_rate = byte; break;
    case kGf1RampStart: voice.ramp_start = byte; break;
    case kGf1RampEnd: voice.ramp_end = byte; break;
    case kGf1CurrentVolume: voice.volume = VolumeIndexOf(word); break;
    case kGf1PositionHigh: voice.position_fx9 = WithAddressHigh(voice.position_fx9, word); break;
    case kGf1PositionLow: voice.position_fx9 = WithAddressLow(voice.position_fx9, word); break;
    case kGf1PanPosition: voice.pan = byte & 0x0F; break;
    case kGf1RampControl:
      voice.ramp_control = WithIrqRule(byte, kRampIrqPending);
      NoteIrqBits(voice_select_);
      break;
    case kGf1ActiveVoices:
      // The frame length changes from this moment; the part of a frame
      // already run counts toward the new one.
      active_voices_ = std::clamp((byte & 0x1F) + 1, kGf1MinActiveVoices, kGf1Voices);
      irq_source_cursor_ %= active_voices_;
      break;
    case kGf1DmaControl:
      dma_control_ = byte;
      if ((byte & kDmaGo) != 0) {
        StartDramDma();
      } else if (const int channel = DmaChannel(); channel != 0) {
        machine_.Dma().DropRequest(channel);
      }
      break;
    case kGf1DmaStart: dma_start_ = word; break;
    case kGf1DramAddressLow: dram_address_ = (dram_address_ & 0xF0000) | word; break;
    case kGf1DramAddressHigh: dram_address_ = (dram_address_ & 0x0FFFF) | (std::uint32_t{byte & 0x0Fu} << 16); break;
    case kGf1TimerControl:
      timer_control_ = byte;
      // Clearing an enable bit acknowledges that timer's IRQ.
      if ((byte & kTimer1IrqEnable) == 0) timer_latches_ &= static_cast<std::uint8_t>(~kStatusTimer1);
      if ((byte & kTimer2IrqEnable) == 0) timer_latches_ &= static_cast<std::uint8_t>(~kStatusTimer2);
      break;
    case kGf1Timer1Count: timers_[0].preload = byte; break;
    case kGf1Timer2Count: timers_[1].preload = byte; break;
    case kGf1SamplingFrequency: sampling_frequency_ = byte; break;
    case kGf1SamplingControl: sampling_control_ = byte; break;
    case kGf1JoystickTrim: joystick_trim_ = byte; break;
    case kGf1Reset:
      reset_ = byte & (kResetRun | kResetDacEnable | kResetMasterIrq);
      if ((byte & kResetRun) == 0) ResetGf1();
      break;
    default: break;
  }
}

std::uint16_t Gf1::ReadRegister(std::uint8_t reg, bool high_byte) {
  const Gf1Voice& voice = voices_[voice_select_];
  // 8-bit registers read back in the high byte of the data path.
  const auto as_byte = [](std::uint8_t value) { return static_cast<std::uint16_t>(value << 8); };
  switch (reg) {
    case kGf1ReadOffset | kGf1VoiceControl: return as_byte(voice.control);
    case kGf1ReadOffset | kGf1FrequencyControl: return voice.frequency;
    case kGf1ReadOffset | kGf1LoopStartHigh: return AddressHighWord(voice.start_fx9);
    case kGf1ReadOffset | kGf1LoopStartLow: return AddressLowWord(voice.start_fx9);
    case kGf1ReadOffset | kGf1LoopEndHigh: return AddressHighWord(voice.end_fx9);
    case kGf1ReadOffset | kGf1LoopEndLow: return AddressLowWord(voice.end_fx9);
    case kGf1ReadOffset | kGf1RampRate: return as_byte(voice.ramp_rate);
    case kGf1ReadOffset | kGf1RampStart: return as_byte(voice.ramp_start);
    case kGf1ReadOffset | kGf1RampEnd: return as_byte(voice.ramp_end);
    case kGf1ReadOffset | kGf1CurrentVolume: return static_cast<std::uint16_t>(voice.volume << 4);
    case kGf1ReadOffset | kGf1PositionHigh: return AddressHighWord(voice.position_fx9);
    case kGf1ReadOffset | kGf1PositionLow: return AddressLowWord(voice.position_fx9);
    case kGf1ReadOffset | kGf1PanPosition: return as_byte(voice.pan);
    case kGf1ReadOffset | kGf1RampControl: return as_byte(voice.ramp_control);
    case kGf1ReadOffset | kGf1ActiveVoices: return as_byte(static_cast<std::uint8_t>(0xC0 | (active_voices_ - 1)));
    case kGf1IrqSource: return high_byte ? as_byte(TakeIrqSource()) : 0;
    case kGf1DmaControl: {
      if (!high_byte) return 0;
      // Reading 41h reports and clears the terminal-count IRQ.
      const std::uint8_t value = static_cast<std::uint8_t>((dma_control_ & ~(kDmaTcPending | kDmaInvertMsb)) |
                                                           (dma_tc_pending_ ? kDmaTcPending : 0));
      dma_tc_pending_ = false;
      return as_byte(value);
    }
    case kGf1DmaStart: return dma_start_;
    case kGf1DramAddressLow: return static_cast<std::uint16_t>(dram_address_ & 0xFFFF);
    case kGf1DramAddressHigh: return as_byte(static_cast<std::uint8_t>(dram_address_ >> 16));
    case kGf1TimerControl: return as_byte(timer_control_);
    case kGf1Timer1Count: return as_byte(timers_[0].preload);
    case kGf1Timer2Count: return as_byte(timers_[1].preload);
    case kGf1SamplingFrequency: return as_byte(sampling_frequency_);
    // Nothing is ever recorded, so the sampling IRQ (b6) never pends.
    case kGf1SamplingControl: return as_byte(static_cast<std::uint8_t>(sampling_control_ & ~0x40));
    case kGf1JoystickTrim: return as_byte(joystick_trim_);
    case kGf1Reset: {
      // Out of reset only the run bit is there to read.
      const bool run = (reset_ & kResetRun) != 0;
      return as_byte(run ? reset_ : 0);
    }
    default: return 0xFFFF;
  }
}

// --- DRAM DMA ---

void Gf1::StartDramDma() {
  const int channel = DmaChannel();
  if (channel == 0) return;
  // 42h holds DRAM address bits 19-4; on a 16-bit channel that address is a
  // translated word address, as the voices' are.
  const std::uint32_t address = std::uint32_t{dma_start_} << 4;
  dma_address_ = (dma_control_ & kDmaWideChannel) != 0 ? WideSampleByteAddress(address) : address & (kGf1MemoryBytes - 1);
  dma_byte_index_ = 0;
  machine_.Dma().SetRequest(channel, this);
}

namespace {

// The next byte of a transfer: on a 16-bit channel the address stays inside
// its 256 KB bank, as 16-bit voices do.
std::uint32_t NextDmaAddress(std::uint32_t address, bool wide_channel) {
  if (wide_channel) return (address & 0xC0000u) | ((address + 1) & 0x3FFFFu);
  return (address + 1) & (kGf1MemoryBytes - 1);
}

}  // namespace

void Gf1::DmaReceive(std::uint16_t unit, bool wide) {
  const std::uint16_t units[] = {unit};
  DmaReceiveRun(units, wide);
}

void Gf1::DmaReceiveRun(std::span<const std::uint16_t> units, bool wide) {
  // The frames before the access are made with the card as it was.
  CatchUp();
  const bool wide_channel = (dma_control_ & kDmaWideChannel) != 0;
  const bool invert = (dma_control_ & kDmaInvertMsb) != 0;
  const bool data16 = (dma_control_ & kDmaData16Bit) != 0;
  // The sign flip turns unsigned data signed: every byte of 8-bit data,
  // the high (odd) byte of 16-bit data.
  // (Address and count in locals: the stores to card memory could alias
  // the members.)
  std::uint8_t* const dram = dram_.get();
  std::uint32_t address = dma_address_;
  auto byte_index = dma_byte_index_;
  const auto store = [&](std::uint8_t value) {
    if (invert && (!data16 || (byte_index & 1) != 0)) value ^= 0x80;
    dram[address] = value;
    address = NextDmaAddress(address, wide_channel);
    ++byte_index;
  };
  for (const std::uint16_t unit : units) {
    store(static_cast<std::uint8_t>(unit & 0xFF));
    if (wide) store(static_cast<std::uint8_t>(unit >> 8));
  }
  dma_address_ = address;
  dma_byte_index_ = byte_index;
}

std::uint16_t Gf1::DmaSend(bool wide) {
  CatchUp();
  const bool wide_channel = (dma_control_ & kDmaWideChannel) != 0;
  const std::uint8_t low = dram_[dma_address_];
  dma_address_ = NextDmaAddress(dma_address_, wide_channel);
  ++dma_byte_index_;
  if (!wide) return low;
  const std::uint8_t high = dram_[dma_address_];
  dma_address_ = NextDmaAddress(dma_address_, wide_channel);
  ++dma_byte_index_;
  return static_cast<std::uint16_t>(low | (high << 8));
}

void Gf1::DmaTerminalCount(int /*channel*/) {
  CatchUp();
  dma_control_ &= static_cast<std::uint8_t>(~kDmaGo);
  if ((dma_control_ & kDmaTcIrqEnable) != 0) dma_tc_pending_ = true;
  UpdateIrqLine();
}

}  // namespace prism::platform
