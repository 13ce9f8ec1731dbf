// Lists the rows that an independent player starts during the first pass
// through a module, in the form `prismplay --rows` prints them: seconds,
// order, pattern, row, speed, tempo, tab-separated.
//
//   row_dump openmpt FILE
//   row_dump xmp FILE
//
// A comparison aid only: it links libopenmpt and libxmp, which no part of
// Prism does.
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44'100;
// Short reads, so that no row (one tick at least, about 10 ms) is missed.
constexpr int kFramesPerRead = 64;
// A song that never ends is cut here.
constexpr double kLongestSong = 3600.0;

struct Position {
  int order = -1;
  int row = -1;
};

void Print(double seconds, int order, int pattern, int row, int speed, int tempo) {
  std::printf("%.3f\t%d\t%d\t%d\t%d\t%d\n", seconds, order, pattern, row, speed, tempo);
}

int DumpOpenmpt(const std::vector<char>& data) {
  int error = 0;
  openmpt_module* mod = openmpt_module_create_from_memory2(data.data(), data.size(), nullptr, nullptr, nullptr,
                                                           nullptr, &error, nullptr, nullptr);
  if (mod == nullptr) {
    std::fprintf(stderr, "row_dump: libopenmpt cannot load the file (%d)\n", error);
    return 1;
  }
  std::vector<std::int16_t> buffer(kFramesPerRead * 2);
  Position last;
  Position first;
  double seconds = 0;
  for (;;) {
    // The position after a read is the row playing at its end, with its
    // first tick's commands (a set-speed among them) already taken.
    const std::size_t frames = openmpt_module_read_interleaved_stereo(mod, kRate, kFramesPerRead, buffer.data());
    if (frames == 0) break;
    seconds += static_cast<double>(frames) / kRate;
    if (seconds > kLongestSong) break;
    const int order = openmpt_module_get_current_order(mod);
    const int row = openmpt_module_get_current_row(mod);
    if (order == last.order && row == last.row) continue;
    // The start position again: the song has ended (libopenmpt ends a song
    // where it would repeat) and the rest of the read is its tail.
    if (first.order == order && first.row == row) break;
    if (first.order < 0) first = {order, row};
    Print(openmpt_module_get_position_seconds(mod), order, openmpt_module_get_current_pattern(mod), row,
          openmpt_module_get_current_speed(mod), openmpt_module_get_current_tempo(mod));
    last = {order, row};
  }
  openmpt_module_destroy(mod);
  return 0;
}

int DumpXmp(const std::vector<char>& data) {
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, data.data(), static_cast<long>(data.size())) != 0) {
    std::fprintf(stderr, "row_dump: libxmp cannot load the file\n");
    xmp_free_context(context);
    return 1;
  }
  xmp_start_player(context, kRate, 0);
  Position last;
  double seconds = 0;
  xmp_frame_info info{};
  while (xmp_play_frame(context) == 0) {
    xmp_get_frame_info(context, &info);
    if (info.loop_count > 0) break;
    if (info.pos != last.order || info.row != last.row) {
      Print(seconds, info.pos, info.pattern, info.row, info.speed, info.bpm);
      last = {info.pos, info.row};
    }
    seconds += info.frame_time / 1e6;
    if (seconds > kLongestSong) break;
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "openmpt") != 0 && std::strcmp(argv[1], "xmp") != 0)) {
    std::fprintf(stderr, "usage: row_dump openmpt|xmp FILE\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "row_dump: cannot open %s\n", argv[2]);
    return 1;
  }
  const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::strcmp(argv[1], "openmpt") == 0 ? DumpOpenmpt(data) : DumpXmp(data);
}
