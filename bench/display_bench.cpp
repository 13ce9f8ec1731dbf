// The per-frame cost every scene pays: the colour-split presentation at the
// scenes' arguments, the morphing form, the full-screen box filter, and what
// one byte costs through the emulated card's store paths.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>

#include "display/box_blur.h"
#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/palette.h"
#include "display/present_split.h"
#include "platform/machine.h"
#include "platform/segment.h"
#include "platform/vga_ports.h"
#include "platform/video_memory.h"

namespace prism::display {
namespace {

// One machine in the show's mode for the whole run, with pictures whose
// colours change every pixel and a palette whose levels change every entry.
struct DisplayBench {
  DisplayBench() {
    platform::MachineSettings settings;
    settings.console = [](std::string_view) {};
    platform::BootMachine(std::move(settings));
    InitDisplayPages();
    SetDisplayMode();
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < WorkPalette.size(); ++i) {
      state = state * 1'103'515'245u + 12'345u;
      WorkPalette[i] = static_cast<std::uint8_t>((state >> 16) & 63);
      SecondPalette[i] = static_cast<std::uint8_t>((state >> 24) & 63);
    }
    BuildComponentTables();
    BuildSecondaryTables();
    image_a.emplace();
    image_b.emplace();
    for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) {
      state = state * 1'103'515'245u + 12'345u;
      (*image_a)[i] = static_cast<std::uint8_t>(state >> 16);
      (*image_b)[i] = static_cast<std::uint8_t>(state >> 24);
    }
  }
  std::optional<platform::ChunkyBuffer> image_a;
  std::optional<platform::ChunkyBuffer> image_b;
};

DisplayBench& Bench() {
  static DisplayBench bench;
  return bench;
}

// Bytes written into video memory: four planes of 6 x count lines of 80.
std::int64_t PageBytes(std::int64_t count) { return 4 * 6 * count * kBytesPerLine; }

void BM_PresentSplit(benchmark::State& state) {
  DisplayBench& bench = Bench();
  const auto offset = static_cast<std::uint16_t>(state.range(0));
  const auto count = static_cast<std::uint16_t>(state.range(1));
  for (auto _ : state) {
    PresentSplit(*bench.image_a, DrawPageSegment, offset, count);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * PageBytes(count));
}
BENCHMARK(BM_PresentSplit)->Args({0, 65})->Args({4000, 50})->Args({0, 66})->Unit(benchmark::kMicrosecond);

void BM_PresentSplitMorph(benchmark::State& state) {
  DisplayBench& bench = Bench();
  const auto count = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    PresentSplitMorph(*bench.image_a, *bench.image_b, DrawPageSegment, 0, count, 15);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * PageBytes(count));
}
BENCHMARK(BM_PresentSplitMorph)->Arg(66)->Unit(benchmark::kMicrosecond);

// In place with divisor 10, as the trails are faded: 320 x 198 pixels written.
void BM_BoxBlur(benchmark::State& state) {
  DisplayBench& bench = Bench();
  for (auto _ : state) {
    BoxBlur(0, 1, 320, 198, *bench.image_a, *bench.image_a, 10);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 320 * 198);
}
BENCHMARK(BM_BoxBlur)->Unit(benchmark::kMicrosecond);

// One page of one plane (32,000 bytes) stored four bytes at a time: through
// the card's 32-bit store, through the span of the single enabled plane, and
// into a plain array, to show what the card's interface costs per byte.
constexpr std::uint16_t kPlanePageBytes = 32'000;

void SelectFirstPlane() {
  Bench();
  platform::Out16(platform::kSequencerIndex, static_cast<std::uint16_t>((1 << 8) | platform::kSeqMapMask));
}

void BM_PlaneStoresWrite32(benchmark::State& state) {
  SelectFirstPlane();
  platform::Vga& vga = platform::VideoCard();
  std::uint32_t value = 0x01020304;
  for (auto _ : state) {
    for (std::uint16_t offset = 0; offset < kPlanePageBytes; offset += 4) vga.Write32(offset, value + offset);
    benchmark::ClobberMemory();
    ++value;
  }
  state.SetBytesProcessed(state.iterations() * kPlanePageBytes);
}
BENCHMARK(BM_PlaneStoresWrite32)->Unit(benchmark::kMicrosecond);

void StoreWords(std::uint8_t* out, std::uint32_t value) {
  for (std::uint32_t offset = 0; offset < kPlanePageBytes; offset += 4) {
    const std::uint32_t v = value + offset;
    out[offset] = static_cast<std::uint8_t>(v);
    out[offset + 1] = static_cast<std::uint8_t>(v >> 8);
    out[offset + 2] = static_cast<std::uint8_t>(v >> 16);
    out[offset + 3] = static_cast<std::uint8_t>(v >> 24);
  }
}

void BM_PlaneStoresSinglePlaneSpan(benchmark::State& state) {
  SelectFirstPlane();
  std::uint8_t* plane = platform::VideoCard().SingleWritePlane().data();
  std::uint32_t value = 0x01020304;
  for (auto _ : state) {
    StoreWords(plane, value++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPlanePageBytes);
}
BENCHMARK(BM_PlaneStoresSinglePlaneSpan)->Unit(benchmark::kMicrosecond);

void BM_PlaneStoresPlainArray(benchmark::State& state) {
  static std::array<std::uint8_t, platform::kPlaneBytes> plain{};
  std::uint32_t value = 0x01020304;
  for (auto _ : state) {
    StoreWords(plain.data(), value++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPlanePageBytes);
}
BENCHMARK(BM_PlaneStoresPlainArray)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace prism::display
