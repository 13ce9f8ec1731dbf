// What the mapped-objects scene pays per frame for its two meshes: the ball
// drawn clipped at scale 52 and the flat object drawn unclipped at scale 11,
// with the built-in meshes and with the test meshes of the same counts; and
// one face through each filler.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "../tests/geometry/test_meshes.h"
#include "geometry/clipped_texture_triangle.h"
#include "geometry/fill_textured_triangle.h"
#include "geometry/object_drawing.h"
#include "geometry/texture_triangle.h"
#include "geometry/trig_tables.h"
#include "platform/machine.h"
#include "platform/segment.h"
#include "runtime/builtin_data.h"

namespace prism::geometry {
namespace {

constexpr int kRepetitions = 9;

// One machine for the run, a texture whose texels change at every step and
// a buffer to draw into.
struct GeometryBench {
  GeometryBench() {
    platform::MachineSettings settings;
    settings.console = [](std::string_view) {};
    platform::BootMachine(std::move(settings));
    BuildTrigTables();
    texture.emplace();
    destination.emplace();
    std::uint32_t state = 1;
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      state = state * 1'103'515'245u + 12'345u;
      (*texture)[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(state >> 24);
    }
    sphere = test::EncodeObject(test::MakeSphere());
    flat_body = test::EncodeObject(test::MakeFlatBody());
  }
  std::optional<platform::Segment> texture;
  std::optional<platform::ChunkyBuffer> destination;
  std::vector<std::uint8_t> sphere, flat_body;
};

GeometryBench& Bench() {
  static GeometryBench bench;
  return bench;
}

// The scene turns the ball by one degree a frame about all three axes; the
// angle walks round the circle so that every orientation is measured.
void BallClipped52(benchmark::State& state, std::span<const std::uint8_t> ball) {
  GeometryBench& b = Bench();
  std::uint16_t angle = 0;
  for (auto _ : state) {
    DrawObjectClipped(ball, *b.texture, 160, 100, angle, angle, angle, 1, 1, 1, 52, *b.destination);
    benchmark::ClobberMemory();
    angle = static_cast<std::uint16_t>((angle + 1) % 360);
  }
}

// The flat object at its full size, a = 82, turning about the other axes,
// with the five tip markers read back.
void Flat11(benchmark::State& state, std::span<const std::uint8_t> flat) {
  GeometryBench& b = Bench();
  std::uint16_t angle = 0;
  for (auto _ : state) {
    DrawObject(flat, *b.texture, 160, 100, 82, angle, static_cast<std::uint16_t>((2 * angle) % 360), 11,
               *b.destination, 533, 5);
    benchmark::DoNotOptimize(MarkerX[5]);
    angle = static_cast<std::uint16_t>((angle + 1) % 360);
  }
}

void BM_DrawObjectClipped_BuiltinBall52(benchmark::State& state) { BallClipped52(state, runtime::BallObject()); }
void BM_DrawObjectClipped_TestSphere52(benchmark::State& state) { BallClipped52(state, Bench().sphere); }
void BM_DrawObject_BuiltinFlat11(benchmark::State& state) { Flat11(state, runtime::FlatObject()); }
void BM_DrawObject_TestFlatBody11(benchmark::State& state) { Flat11(state, Bench().flat_body); }

// One face of about the ball's largest size on screen (78 pixels, 44 texels).
void BM_TextureTriangle_Face78(benchmark::State& state) {
  GeometryBench& b = Bench();
  for (auto _ : state) {
    TextureTriangle({100, 40, 20, 30}, {178, 80, 64, 50}, {120, 118, 40, 74}, *b.texture, *b.destination);
    benchmark::ClobberMemory();
  }
}

void BM_ClippedTextureTriangle_Face78(benchmark::State& state) {
  GeometryBench& b = Bench();
  for (auto _ : state) {
    ClippedTextureTriangle(100, 40, 178, 80, 120, 118, 20, 30, 64, 50, 40, 74, *b.destination, *b.texture);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_DrawObjectClipped_BuiltinBall52)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawObjectClipped_TestSphere52)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawObject_BuiltinFlat11)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawObject_TestFlatBody11)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_TextureTriangle_Face78)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClippedTextureTriangle_Face78)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::geometry
