#pragma once
// The precalculated tables live in one 1,024 KB block of extended memory,
// reached through the XMS driver and addressed by 32-bit byte offset.

#include <cstdint>

#include "platform/types.h"
#include "platform/xms.h"

namespace prism::runtime {

inline constexpr std::uint16_t kTableStoreKb = 1024;

// The block's handle, written once at start-up.
extern std::uint16_t TableStoreHandle;
// The one shared move record; moves are not reentrant, which is sound because
// no interrupt handler moves data.
extern platform::XmsMoveRecord TableMoveRecord;

// Clears the kept driver entry (start-up step 1).
void InitTableStore();

bool XmsDetect();
std::uint16_t XmsFreeKb();
std::uint16_t XmsAllocate(std::uint16_t size_kb);
void XmsRelease(std::uint16_t handle);
// Copies length (even) bytes from conventional memory at source into the
// block at offset.
bool TablePut(platform::FarPointer source, std::uint32_t length, std::uint16_t handle, std::uint32_t offset);
// Copies length (even) bytes from the block at offset to destination.
bool TableGet(std::uint16_t handle, std::uint32_t offset, std::uint32_t length, platform::FarPointer destination);

}  // namespace prism::runtime
