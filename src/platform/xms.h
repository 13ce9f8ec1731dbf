#pragma once
// The XMS driver: found through INT 2Fh functions 4300h and 4310h, called at
// its entry with functions 08h (query free memory), 09h (allocate), 0Ah
// (free) and 0Bh (move). The free amount is a setting, so that a machine can
// offer exactly as much extended memory as a test needs.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/types.h"

namespace prism::platform {

class ConventionalMemory;

// The extended-memory move structure, as the XMS standard lays it out.
struct XmsMoveRecord {
  std::uint32_t length = 0;         // bytes, must be even
  std::uint16_t source_handle = 0;  // 0: conventional memory
  std::uint32_t source_offset = 0;  // handle 0: far address, offset word first
  std::uint16_t dest_handle = 0;
  std::uint32_t dest_offset = 0;
};

// Where INT 2Fh function 4310h says the driver's entry is.
inline constexpr FarPointer kXmsDriverEntry{0xC800, 0x0010};

class XmsDriver {
 public:
  // free_kb: the extended memory on offer; largest_block_kb: the largest
  // single block that can be allocated (the rest is "fragmented").
  XmsDriver(ConventionalMemory& memory, std::uint32_t free_kb, std::uint32_t largest_block_kb);

  // The driver entry. The move record stands for the structure at DS:SI.
  void Call(Registers& regs, const XmsMoveRecord* move);

  std::size_t handle_count() const { return blocks_.size(); }
  std::uint32_t calls() const { return calls_; }

 private:
  void Move(Registers& regs, const XmsMoveRecord& move);
  std::uint8_t* Resolve(std::uint16_t handle, std::uint32_t offset, std::uint32_t length);

  ConventionalMemory& memory_;
  std::uint32_t free_kb_;
  std::uint32_t largest_block_kb_;
  std::map<std::uint16_t, std::vector<std::uint8_t>> blocks_;
  std::uint16_t next_handle_ = 1;
  std::uint32_t calls_ = 0;
};

}  // namespace prism::platform
