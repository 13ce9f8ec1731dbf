#include "platform/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/bios.h"
#include "platform/gf1.h"
#include "platform/keyboard_ports.h"
#include "platform/pic_ports.h"
#include "platform/pit_ports.h"
#include "platform/vga_ports.h"

namespace prism::platform {

namespace {

std::unique_ptr<Machine> g_machine;
std::uint32_t g_generation = 0;

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string UltrasndOf(const MachineSettings& settings) {
  return settings.ultrasnd.value_or(std::string(kDefaultUltrasnd));
}

std::string EnvironmentFor(const MachineSettings& settings) {
  const std::string ultrasnd = "ULTRASND=" + UltrasndOf(settings);
  return MakeEnvironmentBlock({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", ultrasnd});
}

// Refresh k of an f Hz grid falls at ceil(k x 1,193,182 / f) input clocks.
Ticks RefreshTime(std::uint64_t k, std::uint32_t hz) { return (k * kPitInputHz + hz - 1) / hz; }

}  // namespace

// Fires once per 1/70 s of machine time while a host wants refresh frames:
// the recorder's clock.
class Machine::RefreshTimer : public ClockedDevice {
 public:
  explicit RefreshTimer(Machine& machine) : machine_(machine), next_(RefreshTime(1, kRefreshHz)) {}
  Ticks NextEventTime() const override { return next_; }
  void RunUntil(Ticks now) override {
    while (next_ <= now) {
      if (machine_.sink_ != nullptr) {
        machine_.vga_.ScanOut(frame_);
        machine_.sink_->OnRefresh(frame_);
      }
      ++count_;
      next_ = RefreshTime(count_ + 1, kRefreshHz);
    }
  }

 private:
  Machine& machine_;
  Ticks next_;
  std::uint64_t count_ = 0;
  ScanFrame frame_;
};

Machine::Machine(MachineSettings settings)
    : settings_(std::move(settings)),
      memory_(settings_.first_free_paragraph),
      pit_(pic_),
      keyboard_(pic_),
      xms_(memory_, settings_.xms_free_kb, settings_.xms_largest_block_kb.value_or(settings_.xms_free_kb)),
      dos_(settings_.dos_directory, EnvironmentFor(settings_)),
      dma_(memory_) {
  vga_.SetTextFont(settings_.text_font);
  ports_.Claim(kPicMasterCommand, 2, &pic_);
  ports_.Claim(kPicSlaveCommand, 2, &pic_);
  ports_.Claim(kPitChannel0, 4, &pit_);
  ports_.Claim(kKeyboardData, 2, &keyboard_);
  ports_.Claim(kKeyboardStatus, 1, &keyboard_);
  ports_.Claim(kAttributeIndex, 0x1B, &vga_);  // 3C0h to 3DAh
  AddClockedDevice(&pit_);
  dma_.ClaimPorts(ports_);
  // The card sits where ULTRASND says; a value naming no valid port leaves
  // the machine without one, and no port answers for it.
  if (const auto card = ParseUltrasnd(UltrasndOf(settings_))) {
    card_ = std::make_unique<Gf1>(*this, *card);
    card_->ClaimPorts(ports_);
    AddClockedDevice(card_.get());
  }
}

Machine::~Machine() = default;

void Machine::AddClockedDevice(ClockedDevice* device) {
  MachineLock lock(*this);
  device->RunUntil(Now());
  clocked_.push_back({device, device->CatchesUpOnAccess()});
}

void Machine::RemoveClockedDevice(ClockedDevice* device) {
  MachineLock lock(*this);
  std::erase_if(clocked_, [device](const Clocked& clocked) { return clocked.device == device; });
}

Ticks Machine::NextEventTime() const {
  Ticks next = kNever;
  for (const Clocked& clocked : clocked_) next = std::min(next, clocked.device->NextEventTime());
  return next;
}

Ticks Machine::NextRefreshAfter(Ticks t) const {
  const std::uint32_t hz = settings_.fps == 0 ? kRefreshHz : settings_.fps;
  const std::uint64_t k = t * hz / kPitInputHz + 1;
  return RefreshTime(k, hz);
}

void Machine::RunDevicesUntil(Ticks t) {
  now_.store(t, std::memory_order_release);
  vga_.SetTime(t);
  for (const Clocked& clocked : clocked_) {
    if (!clocked.catches_up || clocked.device->NextEventTime() <= t) clocked.device->RunUntil(t);
  }
}

void Machine::SettleDevices() {
  for (const Clocked& clocked : clocked_) {
    if (clocked.catches_up) clocked.device->RunUntil(Now());
  }
}

std::vector<AudioChunk> Machine::TakeAudio() {
  MachineLock lock(*this);
  SettleDevices();
  return audio_.Take();
}

void Machine::TakeAudioInto(std::vector<AudioChunk>& taken) {
  MachineLock lock(*this);
  SettleDevices();
  audio_.TakeInto(taken);
}

bool Machine::AdvanceTo(Ticks target, const std::function<bool()>& stop) {
  bool stopped = false;
  {
    MachineLock lock(*this);
    while (Now() < target) {
      const Ticks next = std::max(NextEventTime(), Now());
      if (next > target) break;
      RunDevicesUntil(next);
      DeliverInterrupts();
      if (stop && stop()) {
        stopped = Now() < target;
        break;
      }
      // A device that reports an event it does not consume would stop time;
      // every device moves its next event past now when it runs.
      if (next == target) break;
    }
    if (!stopped && Now() < target) RunDevicesUntil(target);
    // Whoever advanced the machine may now read what the devices made.
    SettleDevices();
  }
  wait_cv_.notify_all();
  return stopped;
}

void Machine::RaiseIrq(int irq) {
  MachineLock lock(*this);
  pic_.RaiseIrq(irq);
  DeliverInterrupts();
}

void Machine::DeliverInterrupts() {
  // No nesting: a handler runs to its end before the next is taken, as with
  // handlers that never re-enable interrupts before their end.
  if (delivering_ || cli_depth_ > 0) return;
  delivering_ = true;
  while (auto vector = pic_.AcknowledgeNext()) {
    const InterruptHandler handler = vectors_[*vector];
    ++cli_depth_;  // the CPU clears IF on entry
    if (handler != nullptr) handler();
    --cli_depth_;
    // Only a holder of the lock counts, so a plain store of the next value
    // does what a locked add would.
    interrupts_handled_.store(interrupts_handled_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  delivering_ = false;
}

void Machine::DisableInterrupts() {
  mutex_.lock();
  ++MachineLock::depth_;
  ++cli_depth_;
}

void Machine::EnableInterrupts() {
  if (cli_depth_ > 0) --cli_depth_;
  if (cli_depth_ == 0) DeliverInterrupts();
  --MachineLock::depth_;
  mutex_.unlock();
}

void Machine::Idle() {
  const std::uint64_t before = interrupts_handled();
  if (settings_.clock == ClockKind::kVirtual) {
    // Step from event to event until one of them was an interrupt that a
    // handler took. The BIOS keeps the PIT running, so one always comes;
    // the bound only guards against a machine whose every line is masked.
    for (int step = 0; step < 1'000'000 && interrupts_handled() == before; ++step) {
      Ticks next;
      {
        MachineLock lock(*this);
        next = NextEventTime();
      }
      if (next == kNever) return;
      AdvanceTo(std::max(next, Now()));
    }
    return;
  }
  if (MachineLock::HeldByThisThread()) return;
  if (settings_.host_yield) {
    settings_.host_yield();
    return;
  }
  std::unique_lock wait(wait_mutex_);
  wait_cv_.wait_for(wait, std::chrono::milliseconds(50),
                    [&] { return interrupts_handled() != before || stop_requested(); });
}

void Machine::WaitForTime(Ticks t) {
  if (MachineLock::HeldByThisThread()) return;
  if (settings_.host_wait_until) {
    settings_.host_wait_until(t);
    return;
  }
  std::unique_lock wait(wait_mutex_);
  if (settings_.clock != ClockKind::kAudio) {
    while (Now() < t && !stop_requested()) wait_cv_.wait_for(wait, std::chrono::milliseconds(20));
    return;
  }
  while (!stop_requested()) {
    if (!release_clock_.started()) {
      // Before the device's first request (and after its end), machine
      // time itself.
      if (Now() >= t) return;
      wait_cv_.wait_for(wait, std::chrono::milliseconds(20));
      continue;
    }
    const std::int64_t now_ns = SteadyNowNs();
    if (release_clock_.EstimateAt(now_ns) >= t) return;
    // Sleep until the estimate gets there, or until the next step if it
    // lies beyond this one (the step's notification wakes the wait).
    const auto due = release_clock_.WallTimeOf(t);
    const std::int64_t sleep_ns = due ? std::max<std::int64_t>(*due - now_ns, 0) : 20'000'000;
    wait_cv_.wait_for(wait, std::chrono::nanoseconds(std::min<std::int64_t>(sleep_ns, 20'000'000)));
  }
}

void Machine::NoteAudioStep(Ticks from, Ticks to, std::int64_t asked_ns) {
  {
    std::lock_guard wait(wait_mutex_);
    if (audio_clock_ended_) return;
    release_clock_.Step(from, to, asked_ns);
  }
  wait_cv_.notify_all();
}

void Machine::EndAudioClock() {
  {
    std::lock_guard wait(wait_mutex_);
    audio_clock_ended_ = true;
    // Not started, the estimate gives way to machine time itself.
    release_clock_ = ReleaseClock{};
  }
  wait_cv_.notify_all();
}

Ticks Machine::PacingNow() {
  if (settings_.clock == ClockKind::kAudio) {
    std::lock_guard wait(wait_mutex_);
    if (release_clock_.started()) return release_clock_.EstimateAt(SteadyNowNs());
  }
  return Now();
}

void Machine::RequestStop() {
  stop_requested_.store(true);
  wait_cv_.notify_all();
}

void Machine::RunForegroundWork() {
  // Only the outermost port access of a thread acts; a write inside a cli
  // section or a handler is acted on after it.
  if (MachineLock::HeldByThisThread() || !vga_.HostWorkPending()) return;
  bool mode_changed, flipped;
  std::uint8_t mode;
  {
    MachineLock lock(*this);
    mode_changed = vga_.TakeModeChange();
    flipped = vga_.TakeFlip();
    mode = vga_.mode();
  }
  if (mode_changed && sink_ != nullptr) sink_->OnModeSet(mode);
  if (!flipped) return;
  ++flips_;
  const bool shown = sink_ != nullptr && sink_->WantsFlips();
  if (shown) {
    if (!flip_frame_) flip_frame_ = std::make_unique<ScanFrame>();
    MachineLock lock(*this);
    vga_.ScanOut(*flip_frame_);
  }
  // Pace the frame to the refresh: in virtual time the flip moves time on
  // to the next refresh, with a real-time clock it waits for it and is
  // shown then.
  if (settings_.clock == ClockKind::kVirtual) {
    if (shown) sink_->OnFlip(*flip_frame_);
    AdvanceTo(NextRefreshAfter(Now()));
    return;
  }
  if (settings_.fps != 0) {
    // Frames keep to the refresh grid; one that comes more than a refresh
    // late (after a wait without flips) starts the grid again from now.
    const Ticks now = PacingNow();
    Ticks target = NextRefreshAfter(paced_refresh_);
    if (NextRefreshAfter(target) <= now) target = NextRefreshAfter(now);
    if (shown) sink_->OnFlipAhead(*flip_frame_);
    WaitForTime(target);
    paced_refresh_ = target;
  }
  if (shown) sink_->OnFlip(*flip_frame_);
}

void Machine::SetDisplaySink(DisplaySink* sink) {
  MachineLock lock(*this);
  sink_ = sink;
  if (sink_ != nullptr && sink_->WantsRefreshes()) {
    if (!refresh_) {
      refresh_ = std::make_unique<RefreshTimer>(*this);
      AddClockedDevice(refresh_.get());
    }
  } else if (refresh_) {
    RemoveClockedDevice(refresh_.get());
    refresh_.reset();
  }
}

void Machine::PressKey(std::uint8_t scan_code) {
  {
    MachineLock lock(*this);
    keyboard_.Receive(scan_code);
    DeliverInterrupts();
    keys_pressed_.fetch_add(1);
  }
  wait_cv_.notify_all();
}

void Machine::WriteConsole(std::string_view utf8) {
  {
    std::lock_guard lock(console_mutex_);
    console_transcript_.append(utf8);
    if (!utf8.empty()) console_at_line_start_ = utf8.back() == '\n';
  }
  if (settings_.console) {
    settings_.console(utf8);
  } else {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
  }
}

void Machine::ShowText(std::string_view cp437) {
  MachineLock lock(*this);
  if (vga_.graphics()) return;
  BiosTeletype(vga_, cp437);
  last_text_write_ = Now();
}

void Machine::HoldOpeningScreen() {
  HoldTextFor(settings_.opening_text_hold);
  MachineLock lock(*this);
  last_text_write_.reset();
}

void Machine::HoldClosingScreen() { HoldTextFor(settings_.closing_text_hold); }

void Machine::HoldTextFor(Ticks hold) {
  std::optional<Ticks> written;
  {
    MachineLock lock(*this);
    if (!vga_.graphics()) written = last_text_write_;
  }
  if (hold == 0 || !written) return;
  // A key ends the hold at once: the program must see it (Escape, or a
  // host's stop, which comes as Escape) while it is still held down.
  const Ticks until = *written + hold;
  const std::uint64_t keys_before = keys_pressed_.load();
  const auto over = [&] { return Now() >= until || keys_pressed_.load() != keys_before || stop_requested(); };
  if (settings_.clock == ClockKind::kVirtual) {
    while (!over()) AdvanceTo(std::min(until, NextRefreshAfter(Now())));
    return;
  }
  if (MachineLock::HeldByThisThread()) return;
  // A host that lends its thread to the program (the page) moves time on
  // only in its own turns.
  if (settings_.host_yield) {
    while (!over()) settings_.host_yield();
    return;
  }
  std::unique_lock wait(wait_mutex_);
  while (!over()) wait_cv_.wait_for(wait, std::chrono::milliseconds(20));
}

void Machine::ConsoleFreshLine() {
  {
    std::lock_guard lock(console_mutex_);
    if (console_at_line_start_) return;
    console_at_line_start_ = true;
  }
  if (settings_.console) {
    settings_.console("\n");
  } else {
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

std::string Machine::ConsoleTranscript() const {
  std::lock_guard lock(console_mutex_);
  return console_transcript_;
}

bool MachineIsRunning() { return g_machine != nullptr; }
std::uint32_t MachineGeneration() { return g_machine ? g_generation : 0; }

Machine& BootMachine(MachineSettings settings) {
  running_machine = nullptr;
  g_machine.reset();
  g_machine = std::make_unique<Machine>(std::move(settings));
  running_machine = g_machine.get();
  ++g_generation;
  InstallBiosHandlers();
  return *g_machine;
}

void ShutDownMachine() {
  running_machine = nullptr;
  g_machine.reset();
}

void DisableInterrupts() { TheMachine().DisableInterrupts(); }
void EnableInterrupts() { TheMachine().EnableInterrupts(); }
void Idle() { TheMachine().Idle(); }

int RunProgram(const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
}

}  // namespace prism::platform
