/*
 * Serves XMS calls by the function number in AH, keeping each extended block as a byte vector in a
 * map under its handle. Allocating and freeing shift kilobytes between that map and the two free
 * counters, while a move turns both of its ends into host pointers and copies between them.
 * Failure comes back as AX 0 with a code in BL; success is AX 1, or the sizes for a query.
 */
#include "platform/xms.h"

#include <algorithm>
#include <cstring>

#include "platform/conventional_memory.h"

namespace prism::platform {

namespace {
// XMS error codes returned in BL.
constexpr std::uint8_t kErrorNotImplemented = 0x80;
constexpr std::uint8_t kErrorAllMemoryAllocated = 0xA0;
constexpr std::uint8_t kErrorInvalidHandle = 0xA2;
constexpr std::uint8_t kErrorInvalidSourceHandle = 0xA3;
constexpr std::uint8_t kErrorInvalidSourceOffset = 0xA4;
constexpr std::uint8_t kErrorInvalidDestHandle = 0xA5;
constexpr std::uint8_t kErrorInvalidDestOffset = 0xA6;
constexpr std::uint8_t kErrorInvalidLength = 0xA7;
}  // namespace

XmsDriver::XmsDriver(ConventionalMemory& memory, std::uint32_t free_kb, std::uint32_t largest_block_kb)
    : memory_(memory), free_kb_(free_kb), largest_block_kb_(std::min(largest_block_kb, free_kb)) {}

void XmsDriver::Call(Registers& regs, const XmsMoveRecord* move) {
  ++calls_;
  switch (regs.ah()) {
    case 0x08: {
      // AX: the largest free block; DX: the total free, in KB.
      const std::uint32_t largest = std::min(largest_block_kb_, free_kb_);
      if (free_kb_ == 0) {
        regs.ax = 0;
        regs.dx = 0;
        regs.set_bl(kErrorAllMemoryAllocated);
        return;
      }
      // The registers hold 16 bits, so larger amounts are capped: 70,000 KB reads as 65,535, where
      // a plain cast would give 4,464.
      regs.ax = static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
      regs.dx = static_cast<std::uint16_t>(std::min<std::uint32_t>(free_kb_, 0xFFFF));
      return;
    }
    case 0x09: {
      const std::uint32_t kb = regs.dx;
      if (kb > largest_block_kb_ || kb > free_kb_) {
        regs.ax = 0;
        regs.set_bl(kErrorAllMemoryAllocated);
        return;
      }
      while (next_handle_ == 0 || blocks_.count(next_handle_)) ++next_handle_;
      // Handle 0 means conventional memory in a move, so the search passes over it when the
      // counter wraps, and over handles still in use.
      const std::uint16_t handle = next_handle_++;
      blocks_[handle].assign(std::size_t{kb} * 1024, 0);
      // Both counters drop by the full request: with 1,000 KB free and a largest block of 600,
      // taking 500 leaves 500 and 100. Freeing adds the same amount back to both.
      free_kb_ -= kb;
      largest_block_kb_ -= kb;
      regs.ax = 1;
      regs.dx = handle;
      return;
    }
    case 0x0A: {
      auto it = blocks_.find(regs.dx);
      if (it == blocks_.end()) {
        regs.ax = 0;
        regs.set_bl(kErrorInvalidHandle);
        return;
      }
      const auto kb = static_cast<std::uint32_t>(it->second.size() / 1024);
      free_kb_ += kb;
      largest_block_kb_ += kb;
      blocks_.erase(it);
      regs.ax = 1;
      return;
    }
    case 0x0B:
      if (move == nullptr) {
        regs.ax = 0;
        regs.set_bl(kErrorInvalidLength);
        return;
      }
      Move(regs, *move);
      return;
    default:
      regs.ax = 0;
      regs.set_bl(kErrorNotImplemented);
  }
}

std::uint8_t* XmsDriver::Resolve(std::uint16_t handle, std::uint32_t offset, std::uint32_t length) {
  if (handle == 0) {
    auto range = memory_.Range(FarPointer::FromPacked(offset).Linear(), length);
    return range.size() == length ? range.data() : nullptr;
  }
  auto it = blocks_.find(handle);
  if (it == blocks_.end()) return nullptr;
  const std::size_t size = it->second.size();
  // Testing the offset first keeps the subtraction from wrapping, which a 32-bit sum of offset and
  // length could do. In a 1,024-byte block, offset 1,000 allows a length of 24 but not 26.
  if (offset > size || length > size - offset) return nullptr;
  return it->second.data() + offset;
}

void XmsDriver::Move(Registers& regs, const XmsMoveRecord& move) {
  // AX starts as failure, so the early returns below only have to set BL.
  regs.ax = 0;
  if (move.length & 1) {
    regs.set_bl(kErrorInvalidLength);
    return;
  }
  // A move between two conventional addresses is legal XMS, but a caller
  // whose handle was never allocated (0) must not scribble over conventional
  // memory: one side has to be an extended block.
  if (move.source_handle == 0 && move.dest_handle == 0) {
    regs.set_bl(kErrorInvalidDestHandle);
    return;
  }
  // Unknown handles are caught here because Resolve answers null for a bad handle and a bad range
  // alike; after these checks null can only mean the range.
  if (move.source_handle != 0 && !blocks_.count(move.source_handle)) {
    regs.set_bl(kErrorInvalidSourceHandle);
    return;
  }
  if (move.dest_handle != 0 && !blocks_.count(move.dest_handle)) {
    regs.set_bl(kErrorInvalidDestHandle);
    return;
  }
  std::uint8_t* source = Resolve(move.source_handle, move.source_offset, move.length);
  if (source == nullptr) {
    regs.set_bl(kErrorInvalidSourceOffset);
    return;
  }
  std::uint8_t* dest = Resolve(move.dest_handle, move.dest_offset, move.length);
  if (dest == nullptr) {
    regs.set_bl(kErrorInvalidDestOffset);
    return;
  }
  // The standard allows overlapping moves within one block.
  std::memmove(dest, source, move.length);
  regs.ax = 1;
}

}  // namespace prism::platform
