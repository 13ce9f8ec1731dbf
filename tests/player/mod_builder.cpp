/*
 * Turns a description of a module into the bytes of a MOD file. Cells are packed into pattern
 * bytes as they are set, and Build then writes a fixed header, appends the patterns and appends
 * the sample data. Build also notes where the sample data landed, so those offsets are valid after
 * it has run. SmallMod fills such a description with known content for the tests to compare
 * against.
 */
#include "mod_builder.h"

#include <algorithm>

namespace prism::player::testing {

namespace {

void PutBe16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  // High byte first: 428 is 01ACh and is stored as 01, AC. Both bytes must already exist, as
  // nothing is grown here.
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

std::array<std::uint8_t, 4> ModCellBytes(std::uint16_t period, std::uint8_t instrument, std::uint8_t effect,
                                         std::uint8_t parameter) {
  // The instrument is split over two bytes. Period 856 (358h), instrument 1Fh, effect Ah and
  // parameter 12h give 13 58 FA 12.
  return {static_cast<std::uint8_t>((instrument & 0xF0) | ((period >> 8) & 0x0F)),
          static_cast<std::uint8_t>(period & 0xFF),
          static_cast<std::uint8_t>(((instrument & 0x0F) << 4) | (effect & 0x0F)), parameter};
}

void ModPattern::Set(std::uint16_t row, std::uint16_t channel, std::uint16_t period, std::uint8_t instrument,
                     std::uint8_t effect, std::uint8_t parameter) {
  const auto cell = ModCellBytes(period, instrument, effect, parameter);
  // With 4 channels, row 2 and channel 1 land at (2 * 4 + 1) * 4 = 36. The row must be below 64
  // and the channel below channels.
  std::copy(cell.begin(), cell.end(), bytes.begin() + (std::size_t{row} * channels + channel) * 4);
}

std::vector<std::uint8_t> ModFile::Build() const {
  // 20 title bytes, 31 * 30 for sample headers, 2 + 128 for the song and 4 for the signature make
  // 1084.
  std::vector<std::uint8_t> file(1084, 0);
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 20), file.begin());
  for (std::size_t i = 0; i < 31 && i < samples.size(); ++i) {
    const ModSample& s = samples[i];
    const std::size_t at = 20 + 30 * i;
    std::copy_n(s.name.begin(), std::min<std::size_t>(s.name.size(), 22), file.begin() + static_cast<std::ptrdiff_t>(at));
    PutBe16(file, at + 22, s.length_words.value_or(static_cast<std::uint16_t>(s.data.size() / 2)));
    file[at + 24] = s.fine_tune;
    file[at + 25] = s.volume;
    PutBe16(file, at + 26, s.loop_start_words);
    PutBe16(file, at + 28, s.loop_length_words);
  }
  file[950] = song_length;
  file[951] = restart;
  std::copy(orders.begin(), orders.end(), file.begin() + 952);
  std::copy_n(signature.begin(), std::min<std::size_t>(signature.size(), 4), file.begin() + 1080);

  // Orders past song_length count too.
  const std::size_t pattern_count = std::size_t{*std::max_element(orders.begin(), orders.end())} + 1;
  for (std::size_t p = 0; p < std::max(pattern_count, patterns.size()); ++p) {
    if (p < patterns.size()) {
      file.insert(file.end(), patterns[p].bytes.begin(), patterns[p].bytes.end());
    } else {
      // Sized by channels, which must therefore match the patterns given.
      file.resize(file.size() + 64u * channels * 4, 0);
    }
  }
  sample_offsets.clear();
  for (const ModSample& s : samples) {
    sample_offsets.push_back(static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), s.data.begin(), s.data.end());
  }
  end_of_samples = static_cast<std::uint32_t>(file.size());
  return file;
}

ModFile SmallMod() {
  ModFile mod;
  mod.title = "Small mod song";
  mod.song_length = 2;
  mod.restart = 1;
  mod.orders[0] = 0;
  mod.orders[1] = 1;
  ModSample ramp;
  ramp.name = "ramp";
  // The values wrap at 256, so byte 256 is 0 again.
  for (int i = 0; i < 300; ++i) ramp.data.push_back(static_cast<std::uint8_t>(i));
  ramp.fine_tune = 0x0F;
  ramp.volume = 48;
  ramp.loop_start_words = 50;
  ramp.loop_length_words = 50;
  ModSample empty;
  empty.name = "empty slot";
  ModSample tone;
  tone.name = "tone";
  for (int i = 0; i < 64; ++i) tone.data.push_back(static_cast<std::uint8_t>(i % 8 < 4 ? 0x40 : 0xC0));
  tone.volume = 32;
  mod.samples = {ramp, empty, tone};
  ModPattern first(4);
  first.Set(0, 0, 428, 1, 0xF, 0x04);
  first.Set(0, 3, 856, 3, 0xC, 0x20);
  first.Set(2, 1, 0, 0, 0xA, 0x0F);
  ModPattern second(4);
  second.Set(0, 2, 214, 1, 0x8, 0x80);
  second.Set(63, 0, 0, 0, 0xD, 0x10);
  mod.patterns = {first, second};
  return mod;
}

}  // namespace prism::player::testing
