#pragma once
// The emulated PC: its devices, its one notion of time, the interrupt lock,
// and the hooks through which a host sees the screen and hears the sound.
//
// Time is counted in PIT input clocks. AdvanceTo delivers every interrupt
// that falls due at its exact moment. Who calls it is the clock: the audio
// callback (audio clock), a host thread (wall clock), or the foreground itself
// at each flip and idle wait (virtual clock, deterministic).

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_stream.h"
#include "platform/clocked_device.h"
#include "platform/conventional_memory.h"
#include "platform/display_sink.h"
#include "platform/dma.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/keyboard_controller.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/port_bus.h"
#include "platform/release_clock.h"
#include "platform/types.h"
#include "platform/vga.h"
#include "platform/text_font.h"
#include "platform/xms.h"

namespace prism::platform {

class Gf1;

enum class ClockKind { kVirtual, kWall, kAudio };

// The sound card the machine's DOS environment names unless the host's
// environment sets ULTRASND itself.
inline constexpr std::string_view kDefaultUltrasnd = "220,1,1,11,7";

struct MachineSettings {
  // Extended memory on offer, and the largest block of it (the rest counts
  // as fragmented); the largest block defaults to all of it.
  std::uint32_t xms_free_kb = 16 * 1024;
  std::optional<std::uint32_t> xms_largest_block_kb;
  bool xms_installed = true;
  // ULTRASND as the host's environment has it; nothing means unset.
  std::optional<std::string> ultrasnd;
  // DOS's current directory.
  std::filesystem::path dos_directory = ".";
  // Below this paragraph lies the program; DOS hands out the rest up to A000h.
  std::uint16_t first_free_paragraph = 0x0800;
  // Where DOS's standard output goes (UTF-8). Nothing: the host's stdout.
  std::function<void(std::string_view)> console;
  ClockKind clock = ClockKind::kVirtual;
  // Flips are paced to this many refreshes a second with the real-time
  // clocks; 0 leaves them unpaced.
  std::uint32_t fps = kRefreshHz;
  // The text mode's font; none shows text mode as its background and cursor.
  std::shared_ptr<const TextFont> text_font;
  // How long a written text screen stays in view, in machine time: before a
  // mode set replaces it, and at the program's end (HoldClosingScreen). A
  // modern machine calculates in milliseconds what once took seconds. 0
  // holds nothing, as the original does.
  Ticks opening_text_hold = 0;
  Ticks closing_text_hold = 0;
  // A host whose one thread is the program's too (a browser page) cannot
  // block in a real-time wait, since the sound and the events that move
  // time on need that thread. It lends the thread out here instead:
  // host_wait_until returns once the host holds machine time to have
  // reached t, or a stop was asked for; host_yield returns after the host
  // had one turn. Unset, the waits block until other threads move time.
  std::function<void(Ticks)> host_wait_until;
  std::function<void()> host_yield;
};

class Machine {
 public:
  explicit Machine(MachineSettings settings);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineSettings& settings() const { return settings_; }
  PortBus& Ports() { return ports_; }
  InterruptControllers& Pic() { return pic_; }
  Pit& Timer() { return pit_; }
  KeyboardController& Keyboard() { return keyboard_; }
  Vga& Video() { return vga_; }
  XmsDriver& Xms() { return xms_; }
  Dos& DosServices() { return dos_; }
  ConventionalMemory& Memory() { return memory_; }
  AudioStream& Audio() { return audio_; }
  // The sound made up to now, taken from the stream (under the machine
  // lock): the card, which makes its frames only when something looks, is
  // brought up to now first.
  std::vector<AudioChunk> TakeAudio();
  void TakeAudioInto(std::vector<AudioChunk>& taken);
  Dma8237& Dma() { return dma_; }
  // The sound card that ULTRASND names; null when it names no valid port.
  Gf1* Card() { return card_.get(); }
  std::array<InterruptHandler, 256>& Vectors() { return vectors_; }

  // The lock that interrupt handlers, port accesses and cli sections hold.
  std::recursive_mutex& mutex() { return mutex_; }

  // Devices with their own timing (the PIT, the sound card) join here.
  void AddClockedDevice(ClockedDevice* device);
  void RemoveClockedDevice(ClockedDevice* device);

  // --- time ---
  Ticks Now() const { return now_.load(std::memory_order_acquire); }
  // Runs the machine up to target, delivering every interrupt on the way.
  void AdvanceTo(Ticks target) { AdvanceTo(target, {}); }
  // The same, unless stop (when given) holds after an event's interrupts:
  // the machine then stops there, with Now() that event's time. Returns
  // whether it stopped short of target. A caller can so take long steps and
  // still look at every moment something it waits for may have happened.
  bool AdvanceTo(Ticks target, const std::function<bool()>& stop);
  // The earliest time any device needs to act, or kNever.
  Ticks NextEventTime() const;
  // The first refresh of the paced presentation after time t.
  Ticks NextRefreshAfter(Ticks t) const;

  // --- interrupts ---
  // A device raises an IRQ line (under the lock); it is delivered as soon as
  // interrupts are enabled and the controllers let it through.
  void RaiseIrq(int irq);
  void DeliverInterrupts();
  void DisableInterrupts();
  void EnableInterrupts();
  bool interrupts_enabled() const { return cli_depth_ == 0; }
  std::uint64_t interrupts_handled() const { return interrupts_handled_.load(std::memory_order_acquire); }

  // --- the foreground ---
  void Idle();
  // Work that follows a port write once the lock is released: a finished
  // flip is shown and paced, a mode change reaches the host.
  void RunForegroundWork();

  // --- hosts ---
  void SetDisplaySink(DisplaySink* sink);
  // A key went down or up on the host keyboard: its make or break code goes
  // to the keyboard controller. Any thread.
  void PressKey(std::uint8_t scan_code);
  void WriteConsole(std::string_view utf8);
  // DOS text on its way to the console: onto the text screen, if it shows.
  void ShowText(std::string_view cp437);
  // Keeps a text screen written to in view until opening_text_hold after
  // its last character (before a mode set), or closing_text_hold (at the
  // end, called by the host once the program has ended). A key or a stop
  // request ends the hold early.
  void HoldOpeningScreen();
  void HoldClosingScreen();
  // A mode set clears the text screen: on a terminal, what follows starts on
  // a line of its own. The transcript keeps only what the program wrote.
  void ConsoleFreshLine();
  std::string ConsoleTranscript() const;
  // Blocks until machine time reaches t (real-time clocks only). With the
  // audio clock, the even estimate of it (ReleaseClock) must reach t.
  void WaitForTime(Ticks t);
  // The audio clock took a step from `from` to `to` when the device asked
  // for its sound at asked_ns (steady clock): the time the device keeps,
  // before the step's own work, which waits for the machine lock.
  void NoteAudioStep(Ticks from, Ticks to, std::int64_t asked_ns);
  // The sound device stopped asking and another clock (the wall clock)
  // drives the machine from now on: paced waits follow machine time, and
  // any step still coming from the device is ignored.
  void EndAudioClock();
  // Machine time as paced frames see it: the even estimate with the audio
  // clock, machine time otherwise.
  Ticks PacingNow();
  // Called by a real-time clock after it advanced, to wake waiting threads.
  std::uint64_t flips() const { return flips_; }
  void RequestStop();
  bool stop_requested() const { return stop_requested_.load(); }

 private:
  class RefreshTimer;
  // Every device whose time it is; those that catch up on access wait.
  void RunDevicesUntil(Ticks t);
  // Every device that catches up on access, up to now.
  void SettleDevices();
  void HoldTextFor(Ticks hold);

  MachineSettings settings_;
  mutable std::recursive_mutex mutex_;
  ConventionalMemory memory_;
  PortBus ports_;
  InterruptControllers pic_;
  Pit pit_;
  KeyboardController keyboard_;
  Vga vga_;
  XmsDriver xms_;
  Dos dos_;
  AudioStream audio_;
  Dma8237 dma_;
  std::unique_ptr<Gf1> card_;
  std::array<InterruptHandler, 256> vectors_{};
  // Each device with its CatchesUpOnAccess, asked once when it joins rather
  // than at every event.
  struct Clocked {
    ClockedDevice* device;
    bool catches_up;
  };
  std::vector<Clocked> clocked_;
  std::unique_ptr<RefreshTimer> refresh_;

  std::atomic<Ticks> now_{0};
  int cli_depth_ = 0;
  bool delivering_ = false;
  std::atomic<std::uint64_t> interrupts_handled_{0};
  std::uint64_t flips_ = 0;
  std::atomic<bool> stop_requested_{false};
  // When a character last reached the text screen, if one did since the
  // last mode set.
  std::optional<Ticks> last_text_write_;
  std::atomic<std::uint64_t> keys_pressed_{0};

  DisplaySink* sink_ = nullptr;
  std::unique_ptr<ScanFrame> flip_frame_;

  mutable std::mutex console_mutex_;
  std::string console_transcript_;
  bool console_at_line_start_ = true;

  std::mutex wait_mutex_;
  std::condition_variable wait_cv_;
  // Under wait_mutex_.
  ReleaseClock release_clock_;
  bool audio_clock_ended_ = false;
  // The refresh the last paced flip was released at (foreground only).
  Ticks paced_refresh_ = 0;
};

// The one machine of the process, while one runs. Every port access looks
// it up, so the lookup is a load rather than a call.
inline Machine* running_machine = nullptr;
inline Machine& TheMachine() { return *running_machine; }
bool MachineIsRunning();
// Counts the boots, so that memory of an earlier machine is never returned
// to a later one.
std::uint32_t MachineGeneration();
Machine& BootMachine(MachineSettings settings);
void ShutDownMachine();

// Holds the machine lock and counts how deep this thread holds it, so that
// waits that need other threads to advance time are never made under it.
class MachineLock {
 public:
  explicit MachineLock(Machine& machine) : machine_(machine) {
    machine_.mutex().lock();
    ++depth_;
  }
  ~MachineLock() {
    --depth_;
    machine_.mutex().unlock();
  }
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;
  static bool HeldByThisThread() { return depth_ > 0; }

 private:
  // cli and sti take and leave the same lock.
  friend class Machine;
  static inline thread_local int depth_ = 0;
  Machine& machine_;
};

// Runs a program body on the machine: ProgramEnd, thrown by EndProgram, is
// caught here and nowhere else. Returns the exit code.
int RunProgram(const std::function<void()>& body);

}  // namespace prism::platform
