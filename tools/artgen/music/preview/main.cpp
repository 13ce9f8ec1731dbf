// musicpreview <directory>: writes the show's module as show.s3m and one
// second of each instrument at middle C as a WAV file, for listening and for
// checking the module in other players (tools/artgen/music/preview.sh).

#include <cstdio>
#include <filesystem>
#include <string>

#include "music/compose.h"
#include "music/instruments.h"
#include "music/wav_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: musicpreview <directory>\n");
    return 2;
  }
  std::filesystem::path directory = argv[1];
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  bool ok = prism::artgen::WriteFileBytes(directory / "show.s3m", prism::artgen::ComposeShowModule());
  int number = 1;
  for (const prism::artgen::S3mSample& sample : prism::artgen::SynthesizeShowInstruments()) {
    std::string name = "instrument" + std::to_string(number++) + "_" + sample.name + ".wav";
    for (char& c : name) {
      if (c == ' ') c = '_';
    }
    ok = prism::artgen::WriteFileBytes(directory / name,
                                       prism::artgen::WavImage(prism::artgen::PlayAtMiddleC(sample), sample.c2_speed)) &&
         ok;
  }
  if (!ok) {
    std::fprintf(stderr, "musicpreview: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
