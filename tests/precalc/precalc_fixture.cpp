/*
 * Prepares the machine, the table store and the precalculation's globals for each test, and copies
 * stored tables out for comparison. The machine is set up before the store is allocated on it, and
 * taken down last.
 */
#include "precalc_fixture.h"

#include "platform/segment.h"
#include "precalc/generator_rules.h"
#include "precalc/math_error.h"
#include "precalc/random.h"
#include "runtime/table_store.h"

namespace prism::precalc::testing {

void PrecalcTest::SetUp() {
  MachineTest::SetUp();
  RandSeed = 0;
  MathErrorHook = nullptr;
  TableStatus = 0;
  runtime::InitTableStore();
  ASSERT_TRUE(runtime::XmsDetect());
  runtime::TableStoreHandle = runtime::XmsAllocate(runtime::kTableStoreKb);
  ASSERT_NE(runtime::TableStoreHandle, 0);
}

void PrecalcTest::TearDown() {
  runtime::TableStoreHandle = 0;
  MathErrorHook = nullptr;
  MachineTest::TearDown();
}

std::vector<std::uint8_t> PrecalcTest::ReadTable(const TableEntry& table) const {
  platform::Segment buffer;
  // A failed read is recorded but does not stop the test; the vector still has table.length bytes.
  EXPECT_TRUE(runtime::TableGet(runtime::TableStoreHandle, table.offset, table.length, buffer.Far()));
  return {buffer.data(), buffer.data() + table.length};
}

}  // namespace prism::precalc::testing
