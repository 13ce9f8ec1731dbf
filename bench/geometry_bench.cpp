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
#include "geometry/face_sort.h"
#include "geometry/fill_textured_triangle.h"
#include "geometry/object_drawing.h"
#include "geometry/object_workspace.h"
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

// The face sort alone, on the keys of the frames of each built-in object as
// the scene draws them (the ball turning 2 degrees a frame about all three
// axes; the flat object tilted 82 degrees, rolling 14 and spinning 2), one
// frame after another, unsorted again before each run. How long a quicksort
// takes depends on the order the keys come in, and the mesh's face order
// makes some frames far slower than others.
constexpr int kSortFrames = 180;

std::vector<std::vector<std::int16_t>> FrameKeys(bool flat) {
  GeometryBench& b = Bench();
  std::vector<std::vector<std::int16_t>> frames;
  std::uint16_t spin = 1;
  std::uint16_t roll = 1;
  for (int frame = 0; frame < kSortFrames; ++frame) {
    if (flat) {
      DrawObject(runtime::FlatObject(), *b.texture, 160, 100, 82, roll, spin, 11, *b.destination, 533, 5);
    } else {
      DrawObjectClipped(runtime::BallObject(), *b.texture, 160, 100, spin, spin, spin, 1, 1, 1, 52, *b.destination);
    }
    std::vector<std::int16_t> keys(WorkFaceCount + 1u);
    for (std::uint16_t p = 1; p <= WorkFaceCount; ++p) keys[FaceOrder[p]] = FaceKey[p];
    frames.push_back(std::move(keys));
    spin = static_cast<std::uint16_t>(spin + 2 >= 360 ? 1 : spin + 2);
    roll = static_cast<std::uint16_t>(roll + 14 >= 360 ? 1 : roll + 14);
  }
  return frames;
}

void SortFrames(benchmark::State& state, bool flat) {
  const auto frames = FrameKeys(flat);
  std::size_t frame = 0;
  for (auto _ : state) {
    const std::vector<std::int16_t>& keys = frames[frame];
    const auto n = static_cast<std::uint16_t>(keys.size() - 1);
    for (std::uint16_t f = 1; f <= n; ++f) {
      FaceKey[f] = keys[f];
      FaceOrder[f] = f;
    }
    SortFaces(1, n);
    benchmark::ClobberMemory();
    frame = (frame + 1) % frames.size();
  }
}

void BM_SortFaces_BuiltinBall(benchmark::State& state) { SortFrames(state, false); }
void BM_SortFaces_BuiltinFlat(benchmark::State& state) { SortFrames(state, true); }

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
BENCHMARK(BM_SortFaces_BuiltinBall)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_SortFaces_BuiltinFlat)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_TextureTriangle_Face78)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClippedTextureTriangle_Face78)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::geometry
