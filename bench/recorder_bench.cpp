// The recorder: one video picture as its workers make it (blend at the
// recording's size, convert to YUV 4:2:0), the whole show recorded to a
// video file (times real time, and the bitrate), and the show's start up to
// its first page flip (the part of start-to-first-frame that is the
// program's, whatever the host).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "platform/display_sink.h"
#include "platform/dos.h"
#include "platform/host/headless/child_process.h"
#include "platform/host/headless/yuv_picture.h"
#include "platform/host/hosts.h"
#include "platform/host/line_blender.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "sequence/demo_main.h"

namespace {

namespace fs = std::filesystem;
using prism::platform::ScanFrame;

std::unique_ptr<ScanFrame> BusyFrame() {
  auto frame = std::make_unique<ScanFrame>();
  frame->graphics = true;
  for (std::size_t i = 0; i < frame->dac.size(); ++i) frame->dac[i] = static_cast<std::uint8_t>(i % 64);
  for (std::size_t i = 0; i < frame->indexed.size(); ++i) frame->indexed[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  return frame;
}

// A folder of its own for the run, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "prism-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_RecordingPicture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto frame = BusyFrame();
  prism::host::LineBlender blender(width, height, false);
  std::vector<std::uint8_t> rgb(blender.PictureBytes());
  std::vector<std::uint8_t> yuv(prism::host::Yuv420Bytes(width, height));
  for (auto _ : state) {
    blender.Blend(*frame, rgb.data(), static_cast<std::size_t>(width) * 3);
    prism::host::ConvertToYuv420(rgb.data(), static_cast<std::size_t>(width) * 3, width, height, yuv.data());
    benchmark::DoNotOptimize(yuv.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordingPicture)->Args({1280, 960})->Args({1920, 1440})->Unit(benchmark::kMillisecond);

// The whole show, 83.8 s of it, recorded as `prism --record` does. One run
// is a measurement of its own: its counters say the speed against real
// time and the bitrate of the file.
void BM_RecordWholeShow(benchmark::State& state) {
  if (!prism::host::FindProgram("ffmpeg")) {
    state.SkipWithError("ffmpeg is not installed");
    return;
  }
  double show_seconds = 0, file_bytes = 0, elapsed = 0;
  for (auto _ : state) {
    BenchFolder folder;
    prism::platform::MachineSettings settings;
    settings.dos_directory = folder.path();
    settings.console = [](std::string_view) {};
    prism::host::RecordOptions options;
    options.video_file = folder.path() / "show.mkv";
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(1));
    options.show_progress = false;
    const auto start = std::chrono::steady_clock::now();
    prism::host::RunRecording(settings, options, [&] {
      prism::sequence::DemoMain();
    });
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code error;
    file_bytes = static_cast<double>(fs::file_size(*options.video_file, error));
    show_seconds = 83.837;
  }
  state.counters["x_real_time"] = show_seconds / elapsed;
  state.counters["Mbit_per_s"] = file_bytes * 8 / show_seconds / 1e6;
}
BENCHMARK(BM_RecordWholeShow)->Args({1280, 960})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Ends the program at the first page flip.
class FirstFlip : public prism::platform::DisplaySink {
 public:
  bool WantsFlips() const override { return true; }
  void OnFlip(const ScanFrame&) override { prism::platform::EndProgram(0); }
};

// From the machine's boot to the show's first page flip: the built-in module
// written and loaded, the tables calculated, the opening set-up drawn.
void BM_ShowStartToFirstFlip(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder folder;
    prism::platform::MachineSettings settings;
    settings.dos_directory = folder.path();
    settings.console = [](std::string_view) {};
    FirstFlip sink;
    prism::platform::BootMachine(std::move(settings)).SetDisplaySink(&sink);
    prism::platform::RunProgram([] { prism::sequence::DemoMain(); });
    prism::platform::TheMachine().SetDisplaySink(nullptr);
    prism::platform::ShutDownMachine();
  }
}
BENCHMARK(BM_ShowStartToFirstFlip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
