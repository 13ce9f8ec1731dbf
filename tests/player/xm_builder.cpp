/*
 * Assembles the bytes of an XM module from plain structures, including deliberately inconsistent
 * ones. Each header is built in a buffer large enough for its known fields, written at fixed
 * offsets, and then brought to its declared size, so a small size really cuts fields off. Optional
 * counts and lengths replace the declared numbers without changing what is written after them.
 * Build joins the parts in file order and records the sample offsets and the end of the data as it
 * goes, so those two results hold only after Build has run.
 */
#include "xm_builder.h"

#include <algorithm>

namespace prism::player::testing {

namespace {

// A declared size past this is written only up to its known fields: the
// file then ends inside the header, as a broken file's would.
constexpr std::uint32_t kLongestWrittenHeader = 65'536;

// Limits just the bytes written. The callers still store the declared value, so an instrument
// header declared as 0x7FFF0000 bytes is written as 263 bytes that claim the larger size.
std::uint32_t WrittenSize(std::uint32_t declared, std::uint32_t known) {
  return declared > kLongestWrittenHeader ? known : declared;
}

// Writes little-endian whatever the host's byte order. The vector must already reach at + 1, as
// nothing is grown or checked here.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// Cuts text that is longer than its field. Shorter text leaves the rest of the field as it was,
// which is zero in the buffers used here; text that fills the field has no terminator.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text, std::size_t size) {
  std::copy_n(text.begin(), std::min(text.size(), size), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutEnvelope(std::vector<std::uint8_t>& header, std::size_t points_at, const XmEnvelope& envelope) {
  // Twelve points of four bytes take 48 bytes, so the volume points at 129 end right before the
  // pan points at 177. A thirteenth pan point would overwrite the counts from 225 on.
  for (std::size_t i = 0; i < envelope.points.size() && i < 12; ++i) {
    Put16(header, points_at + 4 * i, envelope.points[i].first);
    Put16(header, points_at + 4 * i + 2, envelope.points[i].second);
  }
}

std::vector<std::uint8_t> InstrumentHeader(const XmInstrument& instrument) {
  // An override changes the declared count alone. Build still writes one header and one data block
  // for each entry in samples, so a test can announce 17 samples and supply none.
  const std::uint16_t sample_count = instrument.sample_count.value_or(static_cast<std::uint16_t>(instrument.samples.size()));
  const std::uint32_t size = instrument.header_size.value_or(sample_count != 0 ? 263 : 29);
  // At least 263 bytes are allocated even when 29 will be kept, so that the writes at fixed
  // offsets below stay inside the buffer.
  std::vector<std::uint8_t> header(std::max<std::uint32_t>(WrittenSize(size, 263), 263), 0);
  Put32(header, 0, size);
  PutText(header, 4, instrument.name, 22);
  header[26] = 0;
  Put16(header, 27, sample_count);
  Put32(header, 29, instrument.sample_header_size);
  std::copy(instrument.key_map.begin(), instrument.key_map.end(), header.begin() + 33);
  PutEnvelope(header, 129, instrument.volume_envelope);
  PutEnvelope(header, 177, instrument.pan_envelope);
  // The count byte can disagree with the points written above, for example 255 with three points
  // present.
  header[225] = instrument.volume_envelope.point_count.value_or(
      static_cast<std::uint8_t>(instrument.volume_envelope.points.size()));
  header[226] =
      instrument.pan_envelope.point_count.value_or(static_cast<std::uint8_t>(instrument.pan_envelope.points.size()));
  header[227] = instrument.volume_envelope.sustain;
  header[228] = instrument.volume_envelope.loop_start;
  header[229] = instrument.volume_envelope.loop_end;
  header[230] = instrument.pan_envelope.sustain;
  header[231] = instrument.pan_envelope.loop_start;
  header[232] = instrument.pan_envelope.loop_end;
  header[233] = instrument.volume_envelope.type;
  header[234] = instrument.pan_envelope.type;
  header[235] = instrument.vibrato_type;
  header[236] = instrument.vibrato_sweep;
  header[237] = instrument.vibrato_depth;
  header[238] = instrument.vibrato_rate;
  Put16(header, 239, instrument.fade_out);
  // Filler past the known fields, so that a loader that reads into them
  // would be noticed.
  for (std::size_t i = 263; i < header.size(); ++i) header[i] = 0xEE;
  // The cut comes last, after all fields are in place. A size of 240 removes the high byte of the
  // fade-out at 240, and a size of 0 leaves no header bytes at all, not even the size field.
  header.resize(WrittenSize(size, 263));
  return header;
}

// Works like the instrument header: 40 bytes are filled first and the result is then cut or
// lengthened to size. A size of 39 loses the last byte of the name.
std::vector<std::uint8_t> SampleHeader(const XmSample& sample, std::uint32_t size) {
  std::vector<std::uint8_t> header(std::max<std::uint32_t>(size, 40), 0);
  Put32(header, 0, sample.length.value_or(static_cast<std::uint32_t>(sample.data.size())));
  Put32(header, 4, sample.loop_start);
  Put32(header, 8, sample.loop_length);
  header[12] = sample.volume;
  header[13] = static_cast<std::uint8_t>(sample.fine_tune);
  // The loop type shares its byte with the 16-bit flag, 0x10. The mask keeps a larger loop type
  // from setting that flag by accident.
  header[14] = static_cast<std::uint8_t>((sample.loop_type & 3) | (sample.sixteen_bit ? 0x10 : 0));
  header[15] = sample.pan;
  header[16] = static_cast<std::uint8_t>(sample.relative_note);
  PutText(header, 18, sample.name, 22);
  for (std::size_t i = 40; i < header.size(); ++i) header[i] = 0xDD;
  header.resize(size);
  return header;
}

}  // namespace

// A reader tells the two forms apart by bit 7 of the first byte, so a full note needs a note
// number below 80h. In the packed form a field that is given as 0 still takes a byte, unlike one
// that is not given.
std::vector<std::uint8_t> PackXmNote(const XmNote& note) {
  if (note.full) {
    return {note.note.value_or(0), note.instrument.value_or(0), note.volume.value_or(0), note.effect.value_or(0),
            note.parameter.value_or(0)};
  }
  std::vector<std::uint8_t> bytes = {0x80};
  const std::optional<std::uint8_t> fields[] = {note.note, note.instrument, note.volume, note.effect, note.parameter};
  for (std::size_t i = 0; i < 5; ++i) {
    if (!fields[i]) continue;
    // Bit i announces field i, and the bytes follow in the same order. Note 49 with instrument 1
    // packs to 83 31 01.
    bytes[0] = static_cast<std::uint8_t>(bytes[0] | (1u << i));
    bytes.push_back(*fields[i]);
  }
  return bytes;
}

std::vector<std::uint8_t> PackXmNotes(const std::vector<std::vector<XmNote>>& rows, std::uint16_t channels) {
  std::vector<std::uint8_t> bytes;
  for (const auto& row : rows) {
    for (std::uint16_t c = 0; c < channels; ++c) {
      // Short rows are filled up with 80h because the format has no row markers: a missing cell
      // would shift everything after it. Cells beyond the channel count are dropped.
      const std::vector<std::uint8_t> note = c < row.size() ? PackXmNote(row[c]) : std::vector<std::uint8_t>{0x80};
      bytes.insert(bytes.end(), note.begin(), note.end());
    }
  }
  return bytes;
}

// Differences wrap modulo 256: 10 followed by 4 is stored as 0A FA, and adding the bytes up again
// modulo 256 restores the data.
std::vector<std::uint8_t> DeltaEncode8(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  std::uint8_t previous = 0;
  for (std::uint8_t value : data) {
    out.push_back(static_cast<std::uint8_t>(value - previous));
    previous = value;
  }
  return out;
}

std::vector<std::uint8_t> DeltaEncode16(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out(data.size(), 0);
  std::uint16_t previous = 0;
  // Differences are taken between whole words, so a borrow from the low byte reaches the high
  // byte. Stopping at the last complete pair keeps an odd length from reading past the end.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto value = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
    const auto delta = static_cast<std::uint16_t>(value - previous);
    out[i] = static_cast<std::uint8_t>(delta & 0xFF);
    out[i + 1] = static_cast<std::uint8_t>(delta >> 8);
    previous = value;
  }
  // An odd last byte belongs to no word and is copied as it is, which keeps the encoded length
  // equal to the declared one.
  if (data.size() % 2 != 0) out.back() = data.back();
  return out;
}

std::vector<std::uint8_t> XmFile::Build() const {
  std::vector<std::uint8_t> file(60, 0);
  PutText(file, 0, "Extended Module: ", 17);
  PutText(file, 17, title, 20);
  file[37] = 0x1A;
  PutText(file, 38, "Prism test tracker", 20);
  Put16(file, 58, version);
  // The declared size includes its own four bytes, so 276 covers 20 bytes of fields and the
  // 256-byte order table.
  std::vector<std::uint8_t> header(std::max<std::uint32_t>(WrittenSize(header_size, 276), 276), 0);
  Put32(header, 0, header_size);
  Put16(header, 4, song_length.value_or(static_cast<std::uint16_t>(orders.size())));
  Put16(header, 6, restart);
  Put16(header, 8, channels);
  Put16(header, 10, pattern_count.value_or(static_cast<std::uint16_t>(patterns.size())));
  Put16(header, 12, instrument_count.value_or(static_cast<std::uint16_t>(instruments.size())));
  Put16(header, 14, flags);
  Put16(header, 16, tempo);
  Put16(header, 18, bpm);
  std::copy_n(orders.begin(), std::min<std::size_t>(orders.size(), 256), header.begin() + 20);
  header.resize(WrittenSize(header_size, 276));
  file.insert(file.end(), header.begin(), header.end());

  for (const XmPattern& pattern : patterns) {
    // Unlike the other headers, this one is never shorter than its nine known bytes. A declared
    // length of 0 or 8 is stored in the field, but the file still holds nine bytes.
    const std::uint32_t head_size = std::max<std::uint32_t>(WrittenSize(pattern.header_length, 9), 9);
    std::vector<std::uint8_t> head(head_size, 0);
    Put32(head, 0, pattern.header_length);
    head[4] = 0;
    Put16(head, 5, pattern.rows);
    Put16(head, 7, static_cast<std::uint16_t>(pattern.data.size()));
    for (std::size_t i = 9; i < head.size(); ++i) head[i] = 0xCC;
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), pattern.data.begin(), pattern.data.end());
  }

  // Build may run more than once on the same object, and the offsets of an earlier run must not
  // stay in front of the new ones.
  sample_offsets.clear();
  for (const XmInstrument& instrument : instruments) {
    const std::vector<std::uint8_t> head = InstrumentHeader(instrument);
    file.insert(file.end(), head.begin(), head.end());
    for (const XmSample& sample : instrument.samples) {
      // The loader takes the low 16 bits of the size, as the header's
      // readers always have; the file holds that many bytes.
      const std::vector<std::uint8_t> sample_head = SampleHeader(sample, instrument.sample_header_size & 0xFFFF);
      file.insert(file.end(), sample_head.begin(), sample_head.end());
    }
    std::vector<std::uint32_t> offsets;
    // A second pass is needed because all sample headers of an instrument come before the first
    // byte of its sample data.
    for (const XmSample& sample : instrument.samples) {
      offsets.push_back(static_cast<std::uint32_t>(file.size()));
      const std::vector<std::uint8_t> data =
          sample.raw ? sample.data : (sample.sixteen_bit ? DeltaEncode16(sample.data) : DeltaEncode8(sample.data));
      file.insert(file.end(), data.begin(), data.end());
    }
    sample_offsets.push_back(offsets);
  }
  // Measured before the padding, so that tests can compare it with the module size the loader
  // finds.
  end_of_data = static_cast<std::uint32_t>(file.size());
  if (pad_to_1084 && file.size() < 1'084) file.resize(1'084, 0);
  return file;
}

XmFile SmallXm() {
  XmFile xm;
  xm.title = "Small xm song";
  xm.orders = {0, 1, 0, 2};
  xm.restart = 2;
  xm.tempo = 5;
  xm.bpm = 140;

  XmPattern four;
  four.rows = 4;
  four.data = PackXmNotes(
      {
          {XmNote{49, 1, 0x40, 0x0F, 0x03}, {}, {}, XmNote{97, {}, {}, {}, {}}},
          {{}, XmNote{61, 2, {}, 0x0C, 0x20}},
          {},
          {XmNote{1, 1, 0x10, 0x14, 0x05, true}, {}, XmNote{{}, {}, 0x65, 0x21, 0x15}},
      },
      4);
  XmPattern long_one;
  long_one.rows = 256;
  std::vector<std::vector<XmNote>> rows(256);
  // The one note sits in the last of 256 rows, so a row number that wraps or stops early would
  // miss it.
  rows[255] = {XmNote{96, 1, {}, 0x08, 0xFF}};
  long_one.data = PackXmNotes(rows, 4);
  XmPattern empty;
  empty.rows = 32;
  xm.patterns = {four, long_one, empty};

  XmInstrument lead;
  lead.name = "lead";
  for (std::size_t n = 0; n < 96; ++n) lead.key_map[n] = n < 48 ? 0 : 1;
  lead.volume_envelope.points = {{0, 64}, {10, 32}, {20, 0}};
  lead.volume_envelope.sustain = 1;
  lead.volume_envelope.loop_start = 0;
  lead.volume_envelope.loop_end = 2;
  // Bits 0 and 1 switch the envelope and its sustain on. Bit 2, the loop, stays clear although
  // loop points are given.
  lead.volume_envelope.type = 0x03;
  lead.pan_envelope.points = {{0, 32}, {40, 64}};
  lead.pan_envelope.type = 0x01;
  lead.vibrato_type = 1;
  lead.vibrato_sweep = 2;
  lead.vibrato_depth = 3;
  lead.vibrato_rate = 4;
  lead.fade_out = 0x0400;

  XmSample loop8;
  loop8.name = "loop8";
  for (int i = 0; i < 100; ++i) loop8.data.push_back(static_cast<std::uint8_t>(i * 3));
  // The loop ends at 80 of 100 bytes, which leaves 20 bytes that are in the file but lie past the
  // part that plays.
  loop8.loop_start = 20;
  loop8.loop_length = 60;
  loop8.loop_type = 1;
  loop8.volume = 40;
  loop8.fine_tune = -128;
  loop8.pan = 0x30;
  loop8.relative_note = -1;
  XmSample word16;
  word16.name = "word16";
  word16.sixteen_bit = true;
  for (int i = 0; i < 50; ++i) {
    // Runs from -20,000 to 29,000, so the words cross zero and both of their bytes change from one
    // to the next.
    const auto value = static_cast<std::uint16_t>(i * 1000 - 20000);
    word16.data.push_back(static_cast<std::uint8_t>(value & 0xFF));
    word16.data.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  word16.loop_type = 2;
  // Loop values count bytes even for 16-bit data: 10 is the sixth word, and the loop ends at byte
  // 50.
  word16.loop_start = 10;
  word16.loop_length = 40;
  word16.fine_tune = 127;
  word16.relative_note = 13;
  lead.samples = {loop8, word16};

  XmInstrument silent;
  silent.name = "silent";
  xm.instruments = {lead, silent};
  return xm;
}

}  // namespace prism::player::testing
