/*
 * Turns a song described in plain structs into the bytes of an S3M file. Patterns are packed
 * beforehand and stored in the song; Build then lays out the parts front to back, leaves the
 * pointer tables zero and patches an entry once its part's position is known. It also notes those
 * positions in the song's mutable fields, which are meaningful only after Build has run and
 * describe the latest run.
 */
#include "s3m_builder.h"

#include <algorithm>

namespace prism::player::testing {

namespace {

// Low byte first. Both bytes must already exist, since nothing is grown here.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A size of 61h grows to 70h and a size of 70h stays. The pointers count 16-byte units, so a part
// that began elsewhere could not be named.
void AlignTo16(std::vector<std::uint8_t>& bytes) { bytes.resize((bytes.size() + 15) / 16 * 16, 0); }

}  // namespace

// Writes 64 rows whatever is given: missing rows become a lone end byte and rows past 64 are left
// out. A note and a command on channel 1 pack to A1h, note, instrument, command, parameter. An
// entry on channel 0 needs at least one part, because a header of 0 is the row end.
std::vector<std::uint8_t> PackS3mPattern(const std::vector<std::vector<S3mEntry>>& rows) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t row = 0; row < 64; ++row) {
    if (row < rows.size()) {
      for (const S3mEntry& entry : rows[row]) {
        std::uint8_t header = entry.channel & 0x1F;
        if (entry.note) header |= 0x20;
        if (entry.volume) header |= 0x40;
        if (entry.command) header |= 0x80;
        bytes.push_back(header);
        // The instrument shares the note's flag, so without a note it is not written.
        if (entry.note) {
          bytes.push_back(*entry.note);
          bytes.push_back(entry.instrument);
        }
        if (entry.volume) bytes.push_back(*entry.volume);
        if (entry.command) {
          bytes.push_back(*entry.command);
          bytes.push_back(entry.parameter);
        }
      }
    }
    bytes.push_back(0);
  }
  return bytes;
}

std::vector<std::uint8_t> S3mFile::Build() const {
  std::vector<std::uint8_t> file(0x60, 0);
  // A title of 28 characters fills the field and leaves no terminator.
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 28), file.begin());
  file[0x1C] = 0x1A;
  file[0x1D] = 16;
  Put16(file, 0x20, static_cast<std::uint16_t>(orders.size()));
  Put16(file, 0x22, static_cast<std::uint16_t>(instruments.size()));
  Put16(file, 0x24, static_cast<std::uint16_t>(patterns.size()));
  Put16(file, 0x26, flags);
  Put16(file, 0x28, tracker_version);
  Put16(file, 0x2A, 2);  // sample format: unsigned (the player ignores it)
  file[0x2C] = 'S';
  file[0x2D] = 'C';
  file[0x2E] = 'R';
  file[0x2F] = 'M';
  file[0x30] = global_volume;
  file[0x31] = initial_speed;
  file[0x32] = initial_tempo;
  file[0x33] = master_volume;
  // FCh announces the pan table, which follows the pattern pointers.
  file[0x35] = pan_table ? 0xFC : 0;
  std::copy(channel_settings.begin(), channel_settings.end(), file.begin() + 0x40);
  file.insert(file.end(), orders.begin(), orders.end());
  const std::size_t instrument_pointers = file.size();
  file.resize(file.size() + 2 * instruments.size(), 0);
  const std::size_t pattern_pointers = file.size();
  file.resize(file.size() + 2 * patterns.size(), 0);
  if (pan_table) file.insert(file.end(), pan_table->begin(), pan_table->end());

  // Build can run repeatedly on one song, so the positions of the previous run have to go.
  instrument_offsets.clear();
  pattern_offsets.clear();
  sample_offsets.clear();
  std::vector<std::size_t> instrument_headers;
  for (std::size_t i = 0; i < instruments.size(); ++i) {
    AlignTo16(file);
    instrument_offsets.push_back(static_cast<std::uint32_t>(file.size()));
    // A 16-bit count of 16-byte units, so a part has to start below 1,048,576.
    Put16(file, instrument_pointers + 2 * i, static_cast<std::uint16_t>(file.size() / 16));
    instrument_headers.push_back(file.size());
    const S3mInstrument& instrument = instruments[i];
    std::vector<std::uint8_t> header(0x50, 0);
    header[0x00] = instrument.type;
    // An explicit length lets the header disagree with the data that follows.
    Put16(header, 0x10, instrument.length.value_or(static_cast<std::uint16_t>(instrument.data.size())));
    Put16(header, 0x14, instrument.loop_begin);
    Put16(header, 0x18, instrument.loop_end);
    header[0x1C] = instrument.volume;
    header[0x1F] = instrument.loop ? 1 : 0;
    Put16(header, 0x20, instrument.c2_speed);
    std::copy_n(instrument.name.begin(), std::min<std::size_t>(instrument.name.size(), 28), header.begin() + 0x30);
    header[0x4C] = 'S';
    header[0x4D] = 'C';
    header[0x4E] = 'R';
    header[0x4F] = 'S';
    file.insert(file.end(), header.begin(), header.end());
  }
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    AlignTo16(file);
    pattern_offsets.push_back(static_cast<std::uint32_t>(file.size()));
    Put16(file, pattern_pointers + 2 * p, static_cast<std::uint16_t>(file.size() / 16));
    const std::size_t at = file.size();
    file.resize(at + 2, 0);
    Put16(file, at, static_cast<std::uint16_t>(patterns[p].size()));
    file.insert(file.end(), patterns[p].begin(), patterns[p].end());
  }
  for (std::size_t i = 0; i < instruments.size(); ++i) {
    // The 0 keeps the offsets aligned with the instrument numbers.
    if (instruments[i].type != 1) {
      sample_offsets.push_back(0);
      continue;
    }
    AlignTo16(file);
    sample_offsets.push_back(static_cast<std::uint32_t>(file.size()));
    // The header was written before the sample's place was known, so its pointer is patched in the
    // file.
    Put16(file, instrument_headers[i] + 0x0E, static_cast<std::uint16_t>(file.size() / 16));
    file.insert(file.end(), instruments[i].data.begin(), instruments[i].data.end());
    // Taken before the padding below, so it can be less than the file size.
    end_of_last_sample = static_cast<std::uint32_t>(file.size());
  }
  if (pad_to_1084 && file.size() < 1084) file.resize(1084, 0);
  return file;
}

S3mFile SmallS3m() {
  S3mFile s3m;
  s3m.title = "Small song";
  s3m.channel_settings[0] = 0;  // left
  s3m.channel_settings[1] = 8;  // right
  s3m.orders = {0, 1, 0xFF};
  S3mInstrument sample;
  sample.name = "ramp";
  // The ramp wraps after 255, so byte 299 is 43.
  for (int i = 0; i < 300; ++i) sample.data.push_back(static_cast<std::uint8_t>(i & 0xFF));
  sample.loop = true;
  sample.loop_begin = 100;
  // The loop ends before the data does, which keeps play end (200) and length (300) apart in the
  // checks.
  sample.loop_end = 200;
  sample.volume = 48;
  sample.c2_speed = 16726;
  s3m.instruments.push_back(sample);
  S3mInstrument adlib;
  adlib.type = 2;
  adlib.name = "organ";
  s3m.instruments.push_back(adlib);
  // Row 1 is empty, so the third list lands on row 2. The entries take 6 and 5 bytes, which with
  // 64 row ends makes 75.
  s3m.patterns.push_back(PackS3mPattern({
      {S3mEntry{0, 0x40, 1, 32, S3mCommandByte('A'), 4}},
      {},
      {S3mEntry{1, 0x52, 1, std::nullopt, S3mCommandByte('D'), 0x0F}},
  }));
  s3m.patterns.push_back(PackS3mPattern({{S3mEntry{1, std::nullopt, 0, 20, std::nullopt, 0}}}));
  return s3m;
}

}  // namespace prism::player::testing
