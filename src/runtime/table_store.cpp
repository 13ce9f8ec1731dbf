/*
 * Reaches extended memory through the XMS driver, whose far entry point is found through interrupt
 * 2Fh and kept for later calls. A request loads its function number into AH and calls that entry;
 * AX comes back 0 on failure, which the functions with a result turn into 0 or false. TablePut and
 * TableGet fill the shared move record and then let Move pass it to the driver.
 */
#include "runtime/table_store.h"

#include "platform/bios.h"

namespace prism::runtime {

std::uint16_t TableStoreHandle = 0;
platform::XmsMoveRecord TableMoveRecord;

namespace {

platform::FarPointer g_driver_entry;

// Every operation but detection first makes sure a driver was found.
bool HaveDriver() { return !g_driver_entry.IsNull() || XmsDetect(); }

// Expects the driver entry to be known and TableMoveRecord to be filled in completely, since it
// checks neither.
bool Move() {
  platform::Registers regs;
  regs.set_ah(0x0B);
  platform::CallFar(g_driver_entry, regs, &TableMoveRecord);
  return regs.ax != 0;
}

}  // namespace

void InitTableStore() { g_driver_entry = {}; }

bool XmsDetect() {
  platform::Registers regs;
  regs.ax = 0x4300;
  platform::Int2F(regs);
  if (regs.al() == 0x80) {
    regs.ax = 0x4310;
    platform::Int2F(regs);
    g_driver_entry = {regs.es, regs.bx};
  }
  // A query that finds no driver leaves the kept entry alone, so this stays true after an earlier
  // successful detection.
  return g_driver_entry.segment != 0;
}

std::uint16_t XmsFreeKb() {
  if (!HaveDriver()) return 0;
  platform::Registers regs;
  regs.set_ah(0x08);
  platform::CallFar(g_driver_entry, regs);
  // DX is the total free; the largest block in AX only tells failure.
  return regs.ax == 0 ? 0 : regs.dx;
}

std::uint16_t XmsAllocate(std::uint16_t size_kb) {
  if (!HaveDriver()) return 0;
  platform::Registers regs;
  regs.set_ah(0x09);
  regs.dx = size_kb;
  platform::CallFar(g_driver_entry, regs);
  return regs.ax == 0 ? 0 : regs.dx;
}

void XmsRelease(std::uint16_t handle) {
  if (!HaveDriver()) return;
  platform::Registers regs;
  regs.set_ah(0x0A);
  regs.dx = handle;
  platform::CallFar(g_driver_entry, regs);
}

bool TablePut(platform::FarPointer source, std::uint32_t length, std::uint16_t handle, std::uint32_t offset) {
  if (!HaveDriver()) return false;
  TableMoveRecord.length = length;
  // Handle 0 makes the driver read the offset field as a real-mode segment:offset address instead
  // of a linear offset into a block.
  TableMoveRecord.source_handle = 0;
  TableMoveRecord.source_offset = source.Packed();
  TableMoveRecord.dest_handle = handle;
  TableMoveRecord.dest_offset = offset;
  return Move();
}

bool TableGet(std::uint16_t handle, std::uint32_t offset, std::uint32_t length, platform::FarPointer destination) {
  if (!HaveDriver()) return false;
  TableMoveRecord.length = length;
  TableMoveRecord.source_handle = handle;
  TableMoveRecord.source_offset = offset;
  TableMoveRecord.dest_handle = 0;
  TableMoveRecord.dest_offset = destination.Packed();
  return Move();
}

}  // namespace prism::runtime
