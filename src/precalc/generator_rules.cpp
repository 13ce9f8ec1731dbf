/*
 * Moves filled table buffers into the table store through one shared handle; each move overwrites
 * TableStatus, so a failed one shows there only until the next table is stored.
 */
#include "precalc/generator_rules.h"

#include <string_view>

#include "platform/dos.h"
#include "runtime/table_store.h"

namespace prism::precalc {

std::uint8_t TableStatus = 0;

void StoreTable(const platform::Segment& buffer, std::uint32_t length, std::uint32_t offset) {
  TableStatus = runtime::TablePut(buffer.Far(0), length, runtime::TableStoreHandle, offset) ? 1 : 0;
}

void StoreTable(const platform::Segment& buffer, const TableEntry& table) {
  StoreTable(buffer, table.length, table.offset);
}

void WriteProgressMark() { platform::DosWriteText(std::string_view(&kProgressMark, 1)); }

}  // namespace prism::precalc
