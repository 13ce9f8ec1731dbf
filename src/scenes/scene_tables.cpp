/*
 * Copies stored tables into scene buffers, with both table shapes going through one fetch that
 * records its outcome.
 */
#include "scenes/scene_tables.h"

#include "precalc/generator_rules.h"
#include "runtime/table_store.h"
#include "scenes/polar_texture_map.h"

namespace prism::scenes {

void FetchTable(std::uint32_t offset, std::uint32_t length, platform::Segment& destination) {
  const bool moved = runtime::TableGet(runtime::TableStoreHandle, offset, length, destination.Far(0));
  // Each fetch overwrites the status, so after several in a row it tells only how the last one
  // went.
  precalc::TableStatus = moved ? 1 : 0;
}

void FetchPolarRows(const precalc::TableEntry& table, platform::Segment& destination) {
  FetchTable(table.offset + kPolarRowsOffset, kPolarMapPixels, destination);
}

void FetchSquareTable(const precalc::TableEntry& table, platform::Segment& destination) {
  FetchTable(table.offset, precalc::kSquareTableStoredBytes, destination);
}

}  // namespace prism::scenes
