// Writes the code-built part of the fuzz targets' seed corpus: small S3M,
// MOD and XM modules of our own, built with the same code the player's tests
// use, each touching another part of a loader (pan table, AdLib instruments,
// loops, every effect letter, markers in the order list; MOD signatures and
// empty slots; XM packed notes, envelopes, 16-bit and delta-coded data).
// FOLDER/load gets the files as they are; FOLDER/playback gets each with the
// two bytes the playback target reads first (shaping, timer, upload path,
// amplification), once on the PC timer and once on the card's timer by DMA.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mod_builder.h"
#include "s3m_builder.h"
#include "xm_builder.h"

namespace {

using prism::player::testing::PackS3mPattern;
using prism::player::testing::S3mCommandByte;
using prism::player::testing::S3mEntry;
using prism::player::testing::S3mFile;
using prism::player::testing::S3mInstrument;

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void Write(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  WriteBytes(folder / "load" / name, bytes);
  // The playback target's first byte: bits 0-1 the shaping (1 MOD, 2 XM,
  // else none), bit 2 the card's timer, bit 3 DMA upload; then the
  // amplification.
  const std::string extension = std::filesystem::path(name).extension().string();
  const std::uint8_t shaping = extension == ".mod" ? 1 : extension == ".xm" ? 2 : 0;
  for (const std::uint8_t variant : {std::uint8_t{0}, std::uint8_t{0x0C}}) {
    std::vector<std::uint8_t> prefixed = {static_cast<std::uint8_t>(shaping | variant), 48};
    prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
    WriteBytes(folder / "playback" / ((variant != 0 ? "card-timer-" : "") + name), prefixed);
  }
}

prism::player::testing::ModFile EveryModEffect() {
  using prism::player::testing::ModPattern;
  prism::player::testing::ModFile mod = prism::player::testing::SmallMod();
  mod.signature = "6CHN";
  mod.channels = 6;
  ModPattern pattern(6);
  for (std::uint16_t row = 0; row < 64; ++row) {
    const auto effect = static_cast<std::uint8_t>(row % 16);
    pattern.Set(row, row % 6, static_cast<std::uint16_t>(113 + row * 13), static_cast<std::uint8_t>(row % 4),
                effect, static_cast<std::uint8_t>(row * 37));
  }
  mod.patterns = {pattern, ModPattern(6)};
  return mod;
}

prism::player::testing::XmFile EveryXmEffect() {
  using prism::player::testing::XmNote;
  prism::player::testing::XmFile xm = prism::player::testing::SmallXm();
  std::vector<std::vector<XmNote>> rows;
  for (std::uint8_t effect = 0; effect < 0x24; ++effect) {
    rows.push_back({XmNote{static_cast<std::uint8_t>(effect * 3 % 98), 1, static_cast<std::uint8_t>(0x10 + effect * 7),
                           effect, static_cast<std::uint8_t>(effect * 41)}});
  }
  xm.patterns[0].rows = static_cast<std::uint16_t>(rows.size());
  xm.patterns[0].data = prism::player::testing::PackXmNotes(rows, xm.channels);
  return xm;
}

S3mFile EveryEffect() {
  S3mFile s3m;
  for (std::uint8_t c = 0; c < 4; ++c) s3m.channel_settings[c] = static_cast<std::uint8_t>(c * 8 % 16);
  s3m.orders = {0, 0xFE, 1, 0xFF};
  S3mInstrument tone;
  for (int i = 0; i < 64; ++i) tone.data.push_back(static_cast<std::uint8_t>(128 + (i % 16) * 8));
  tone.loop = true;
  tone.loop_begin = 16;
  tone.loop_end = 64;
  s3m.instruments.push_back(tone);
  std::vector<std::vector<S3mEntry>> rows;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    rows.push_back({S3mEntry{static_cast<std::uint8_t>(letter % 4), 0x40, 1, 40, S3mCommandByte(letter),
                             static_cast<std::uint8_t>((letter * 37) & 0xFF)}});
  }
  s3m.patterns.push_back(PackS3mPattern(rows));
  s3m.patterns.push_back(PackS3mPattern({{S3mEntry{0, 0xFE, 0, std::nullopt, S3mCommandByte('S'), 0xB2}},
                                          {S3mEntry{1, std::nullopt, 0, std::nullopt, S3mCommandByte('D'), 0}}}));
  return s3m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder / "load");
  std::filesystem::create_directories(folder / "playback");

  Write(folder, "small.s3m", prism::player::testing::SmallS3m().Build());
  Write(folder, "effects.s3m", EveryEffect().Build());

  S3mFile panned = prism::player::testing::SmallS3m();
  std::array<std::uint8_t, 32> pans{};
  for (std::size_t c = 0; c < pans.size(); ++c) pans[c] = static_cast<std::uint8_t>(0x20 | (c & 0x0F));
  panned.pan_table = pans;
  panned.master_volume = 0x30;
  panned.flags = 0x50;
  Write(folder, "panned.s3m", panned.Build());

  S3mFile empty;
  empty.orders = {0xFF};
  Write(folder, "empty.s3m", empty.Build());

  S3mFile adlib = prism::player::testing::SmallS3m();
  adlib.instruments[0].type = 2;
  adlib.tracker_version = 0x1300;
  adlib.initial_tempo = 20;
  Write(folder, "adlib.s3m", adlib.Build());

  Write(folder, "small.mod", prism::player::testing::SmallMod().Build());
  Write(folder, "effects.mod", EveryModEffect().Build());
  Write(folder, "small.xm", prism::player::testing::SmallXm().Build());
  Write(folder, "effects.xm", EveryXmEffect().Build());
  prism::player::testing::XmFile wide = prism::player::testing::SmallXm();
  wide.channels = 32;
  wide.instruments[0].samples[1].data.resize(3'000, 0x5A);
  wide.instruments[0].header_size = 300;
  wide.instruments[0].sample_header_size = 48;
  Write(folder, "wide.xm", wide.Build());
  return 0;
}
