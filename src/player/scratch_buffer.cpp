#include "player/scratch_buffer.h"

#include "platform/dos.h"
#include "platform/machine.h"

namespace prism::player {

ScratchMemory ScratchBuffer;

namespace {
inline constexpr std::uint32_t kWindowParagraphs = kScratchBytes / 16;
}  // namespace

bool ScratchMemory::Take() {
  Release();
  // Asking for FFFFh paragraphs fails and reports the largest free block.
  const platform::DosMemoryResult probe = platform::DosAllocate(0xFFFF);
  const std::uint16_t paragraphs = probe.segment ? 0 : probe.largest;
  if (probe.segment) platform::DosFree(*probe.segment);
  if (paragraphs < kWindowParagraphs) return false;
  const platform::DosMemoryResult block = platform::DosAllocate(paragraphs);
  if (!block.segment) return false;
  const std::uint32_t first = *block.segment;
  const std::uint32_t end = first + paragraphs;
  // The highest 64 KB-aligned window that lies wholly inside the block.
  const std::uint32_t window = (end - kWindowParagraphs) / kWindowParagraphs * kWindowParagraphs;
  if (window < first) {
    platform::DosFree(*block.segment);
    return false;
  }
  held_ = true;
  block_segment_ = *block.segment;
  window_segment_ = static_cast<std::uint16_t>(window);
  generation_ = platform::MachineGeneration();
  return true;
}

void ScratchMemory::Release() {
  if (!held_) return;
  // Memory of an earlier boot of the machine is not this machine's to free.
  if (platform::MachineIsRunning() && generation_ == platform::MachineGeneration()) {
    platform::DosFree(block_segment_);
  }
  held_ = false;
  block_segment_ = 0;
  window_segment_ = 0;
}

ScratchMemory::~ScratchMemory() { held_ = false; }

std::span<std::uint8_t> ScratchMemory::bytes() const {
  if (!held_ || !platform::MachineIsRunning() || generation_ != platform::MachineGeneration()) return {};
  return platform::TheMachine().Memory().Range(physical_address(), kScratchBytes);
}

}  // namespace prism::player
