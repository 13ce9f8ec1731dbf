#pragma once
// The VGA: four 64 KB planes written through the sequencer's map mask, the
// CRTC's start address and addressing modes, the 256-entry DAC of 6-bit
// components, and the BIOS mode sets 03h and 13h.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/clocked_device.h"
#include "platform/port_bus.h"
#include "platform/scan_frame.h"
#include "platform/text_font.h"
#include "platform/vga_ports.h"
#include "platform/zeroed_memory.h"

namespace prism::platform {

inline constexpr std::uint32_t kPlaneBytes = 65'536;

class Vga : public PortDevice {
 public:
  Vga();

  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  // BIOS INT 10h function 00h.
  void SetMode(std::uint8_t mode);
  std::uint8_t mode() const { return mode_; }

  // Video memory at segment A000h, as the CPU sees it. Writes go to every
  // plane that the map mask enables (in chain-4 mode: the plane named by the
  // address's low two bits).
  void Write8(std::uint16_t offset, std::uint8_t value) {
    if (chain4_) {
      planes_[offset & 3][offset & 0xFFFC] = value;
      return;
    }
    for (int i = 0; i < write_plane_count_; ++i) write_planes_[i][offset] = value;
  }
  // A 32-bit store: four consecutive bytes at offset, offset + 1, ...
  void Write32(std::uint16_t offset, std::uint32_t value) {
    if (!chain4_ && offset <= kPlaneBytes - 4) {
      for (int i = 0; i < write_plane_count_; ++i) {
        std::uint8_t* p = write_planes_[i] + offset;
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
        p[3] = static_cast<std::uint8_t>(value >> 24);
      }
      return;
    }
    for (int k = 0; k < 4; ++k) {
      Write8(static_cast<std::uint16_t>(offset + k), static_cast<std::uint8_t>(value >> (8 * k)));
    }
  }
  // The plane that the map mask alone enables, for code that fills a plane
  // at a time: a store into it costs what a store into the plane costs.
  // Empty in chain-4 mode or when the mask enables no plane or several.
  std::span<std::uint8_t> SingleWritePlane() {
    if (chain4_ || write_plane_count_ != 1) return {};
    return {write_planes_[0], kPlaneBytes};
  }
  // Reads come from the plane that the graphics controller's read map
  // select names.
  std::uint8_t Read8(std::uint16_t offset) const {
    if (chain4_) return planes_[offset & 3][offset & 0xFFFC];
    return planes_[read_map_][offset];
  }

  // Text memory at segment B800h in mode 03h: even addresses are characters
  // (plane 0), odd ones their attributes (plane 1), as the card's odd/even
  // addressing lays them out.
  void WriteText8(std::uint16_t offset, std::uint8_t value) { planes_[offset & 1][offset & 0xFFFE] = value; }
  std::uint8_t ReadText8(std::uint16_t offset) const { return planes_[offset & 1][offset & 0xFFFE]; }
  // The character generator; without one, text mode shows only the cursor.
  void SetTextFont(std::shared_ptr<const TextFont> font) { font_ = std::move(font); }
  // The cursor as a cell index from the start of text memory.
  std::uint16_t CursorCell() const {
    return static_cast<std::uint16_t>((crtc_[kCrtcCursorHigh] << 8) | crtc_[kCrtcCursorLow]);
  }
  void SetCursorCell(std::uint16_t cell) {
    crtc_[kCrtcCursorHigh] = static_cast<std::uint8_t>(cell >> 8);
    crtc_[kCrtcCursorLow] = static_cast<std::uint8_t>(cell);
  }

  // Direct views for the scan-out and for tests.
  const std::uint8_t* Plane(int plane) const { return planes_[plane]; }
  const std::array<std::uint8_t, 768>& Dac() const { return dac_; }
  std::uint8_t SequencerRegister(std::uint8_t index) const { return seq_[index & 7]; }
  std::uint8_t CrtcRegister(std::uint8_t index) const { return crtc_[index & 0x1F]; }
  std::uint16_t StartAddress() const {
    return static_cast<std::uint16_t>((crtc_[kCrtcStartHigh] << 8) | crtc_[kCrtcStartLow]);
  }
  bool graphics() const { return mode_ != 0x03; }

  // What the CRTC shows now: 400 lines from the start address through the
  // DAC, or in text mode the characters through the font.
  void ScanOut(ScanFrame& frame) const;

  // Set when the start address has been written whole (its low byte comes
  // second): one page flip, one finished frame. The machine takes it.
  bool TakeFlip() { return flip_pending_.exchange(false, std::memory_order_relaxed); }
  bool TakeModeChange() { return mode_changed_.exchange(false, std::memory_order_relaxed); }
  // Without the lock: only the thread that writes the VGA's ports sets
  // these, and it asks after every port access, so most answers are no.
  bool HostWorkPending() const {
    return flip_pending_.load(std::memory_order_relaxed) || mode_changed_.load(std::memory_order_relaxed);
  }

  // Retrace status for port 3DAh comes from machine time.
  void SetTime(Ticks now) { now_ = now; }

 private:
  void UpdateWritePlanes();
  void ScanOutText(ScanFrame& frame) const;
  void ClearTextScreen();
  void WriteSequencer(std::uint8_t index, std::uint8_t value);

  ZeroedArray<std::uint8_t> memory_;
  std::uint8_t* planes_[4];
  std::uint8_t* write_planes_[4];
  int write_plane_count_ = 0;
  bool chain4_ = false;
  int read_map_ = 0;

  std::uint8_t seq_index_ = 0, gc_index_ = 0, crtc_index_ = 0;
  std::array<std::uint8_t, 8> seq_{};
  std::array<std::uint8_t, 16> gc_{};
  std::array<std::uint8_t, 32> crtc_{};
  std::array<std::uint8_t, 768> dac_{};
  std::uint8_t dac_write_index_ = 0, dac_read_index_ = 0;
  int dac_write_component_ = 0, dac_read_component_ = 0;
  std::uint8_t mode_ = 0x03;
  std::atomic<bool> flip_pending_{false};
  std::atomic<bool> mode_changed_{false};
  Ticks now_ = 0;
  std::shared_ptr<const TextFont> font_;
};

}  // namespace prism::platform
