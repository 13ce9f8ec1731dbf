// The precalculation before the show: all eight generators, in double
// precision as the program runs them and in Real6 with its own series.

#include <benchmark/benchmark.h>

#include <string_view>

#include "platform/machine.h"
#include "precalc/number_type.h"
#include "precalc/random.h"
#include "precalc/table_generators.h"
#include "runtime/table_store.h"

namespace prism::precalc {
namespace {

// One machine with the table store allocated for the whole run.
void PrepareMachine() {
  platform::MachineSettings settings;
  settings.console = [](std::string_view) {};
  platform::BootMachine(std::move(settings));
  runtime::InitTableStore();
  runtime::XmsDetect();
  runtime::TableStoreHandle = runtime::XmsAllocate(runtime::kTableStoreKb);
}

void BM_Precalculation(benchmark::State& state, NumberType number_type) {
  PrepareMachine();
  for (auto _ : state) {
    // Each run draws the same plasma from the generator's start.
    RandSeed = 0;
    RunTableGenerators(number_type);
  }
  runtime::XmsRelease(runtime::TableStoreHandle);
  runtime::TableStoreHandle = 0;
  platform::ShutDownMachine();
}

BENCHMARK_CAPTURE(BM_Precalculation, Double, NumberType::kDouble)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Precalculation, Real6, NumberType::kReal6)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::precalc
