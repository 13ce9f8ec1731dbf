/*
 * Parses an S3M file held in memory into plain structures that tests can compare, independently of
 * the player's loader. The fixed header gives the counts, which locate the order list and the
 * pointer tables, and these lead to the instruments, their sample data and the packed patterns.
 * Each range is checked before it is read. The first failure sets the module's error text and ends
 * the parse, so callers must see an empty error before relying on the lists.
 */
#include "music_s3m_reading.h"

namespace prism::artgen::testing {
namespace {

// Little-endian access to the file bytes. The read methods do no checking of their own; callers
// first ask Has for the whole range. The reader keeps only a reference, so the vector must outlive
// it.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  bool Has(std::size_t offset, std::size_t count) const {
    // Subtracting after the first test avoids the wrap-around that offset + count could suffer
    // with a huge count.
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint8_t U8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
  }
  std::string Text(std::size_t at, std::size_t size) const {
    std::string text;
    // Text ends at the first zero byte or at the field's full size, so a name that fills its field
    // needs no terminator.
    for (std::size_t i = 0; i < size && bytes_[at + i] != 0; ++i) text.push_back(static_cast<char>(bytes_[at + i]));
    return text;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kInstrumentHeaderSize = 0x50;

// Unpacks one pattern and demands an exact fit: 64 row ends, no channel twice in a row, and no
// bytes left over. On failure it sets the error and returns false, possibly with the pattern
// partly filled.
bool ReadPatternAt(const Reader& in, std::size_t at, ReadPattern& pattern, std::string& error) {
  if (!in.Has(at, 2)) {
    error = "pattern length word outside the file";
    return false;
  }
  pattern.length_word = in.U16(at);
  // The length word counts its own two bytes, so less than 2 is impossible and exactly 2 means no
  // packed data.
  if (pattern.length_word < 2 || !in.Has(at, pattern.length_word)) {
    error = "pattern length outside the file";
    return false;
  }
  std::size_t end = at + pattern.length_word;
  std::size_t p = at + 2;
  int row = 0;
  while (row < kRows) {
    if (p >= end) {
      error = "pattern ends before its 64th row";
      return false;
    }
    std::uint8_t what = in.U8(p++);
    if (what == 0) {
      ++row;
      continue;
    }
    // The flag bits tell how many bytes follow, so the whole entry is checked before any of it is
    // read. E1h has all three flags and needs 2 + 1 + 2 = 5 bytes; 43h needs one.
    std::size_t need = ((what & 0x20) ? 2 : 0) + ((what & 0x40) ? 1 : 0) + ((what & 0x80) ? 2 : 0);
    if (p + need > end) {
      error = "cell runs past the pattern's end";
      return false;
    }
    ReadCell& cell = pattern.rows[static_cast<std::size_t>(row)][what & 0x1F];
    // Without this test a second entry would silently overwrite the first and hide a packing
    // mistake.
    if (cell.present) {
      error = "two entries for one channel in a row";
      return false;
    }
    cell.present = true;
    if (what & 0x20) {
      cell.note = in.U8(p++);
      cell.instrument = in.U8(p++);
    }
    if (what & 0x40) cell.volume = in.U8(p++);
    if (what & 0x80) {
      cell.command = in.U8(p++);
      cell.parameter = in.U8(p++);
    }
  }
  pattern.packed_bytes = p - at - 2;
  if (p != end) {
    error = "bytes left after the 64th row";
    return false;
  }
  return true;
}

}  // namespace

// FFh ends the list and FEh is a marker to step over, so the bytes 0, 1, FEh, 2, FFh, 3 give 0, 1,
// 2.
std::vector<std::uint8_t> ReadModule::Orders() const {
  std::vector<std::uint8_t> orders;
  for (std::uint8_t b : order_bytes) {
    if (b == 0xFF) break;
    if (b != 0xFE) orders.push_back(b);
  }
  return orders;
}

ReadModule ReadS3m(const std::vector<std::uint8_t>& file) {
  ReadModule module;
  Reader in(file);
  if (!in.Has(0, kHeaderSize)) {
    module.error = "shorter than the header";
    return module;
  }
  module.title = in.Text(0, 28);
  module.eof_marker = in.U8(0x1C);
  module.file_type = in.U8(0x1D);
  module.order_count = in.U16(0x20);
  module.instrument_count = in.U16(0x22);
  module.pattern_count = in.U16(0x24);
  module.flags = in.U16(0x26);
  module.tracker_version = in.U16(0x28);
  module.sample_format = in.U16(0x2A);
  module.signature = std::string(file.begin() + 0x2C, file.begin() + 0x30);
  module.global_volume = in.U8(0x30);
  module.initial_speed = in.U8(0x31);
  module.initial_tempo = in.U8(0x32);
  module.master_volume = in.U8(0x33);
  module.default_pan_marker = in.U8(0x35);
  for (int c = 0; c < kChannelSlots; ++c) module.channel_settings[static_cast<std::size_t>(c)] = in.U8(0x40 + static_cast<std::size_t>(c));

  std::size_t at = kHeaderSize;
  // Instrument and pattern pointers take two bytes each. Checking them together with the order
  // list covers the table reads in both loops below.
  std::size_t pointers = 2u * (module.instrument_count + module.pattern_count);
  if (!in.Has(at, module.order_count + pointers)) {
    module.error = "order list or parapointers outside the file";
    return module;
  }
  module.order_bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(at + module.order_count));
  at += module.order_count;
  for (std::size_t i = 0; i < module.instrument_count; ++i) {
    // Pointers count 16-byte paragraphs: a stored 7 means offset 112.
    std::size_t header = static_cast<std::size_t>(in.U16(at + 2 * i)) * 16;
    if (!in.Has(header, kInstrumentHeaderSize)) {
      module.error = "instrument header outside the file";
      return module;
    }
    ReadSample sample;
    sample.type = in.U8(header);
    // The sample's paragraph number has 24 bits, with the high byte stored ahead of the low word.
    // High byte 0 and low word 11h give 17 x 16 = 272.
    sample.data_offset = ((static_cast<std::uint32_t>(in.U8(header + 0x0D)) << 16) | in.U16(header + 0x0E)) * 16;
    sample.length = in.U32(header + 0x10);
    sample.loop_begin = in.U32(header + 0x14);
    sample.loop_end = in.U32(header + 0x18);
    sample.volume = in.U8(header + 0x1C);
    sample.pack = in.U8(header + 0x1E);
    sample.flags = in.U8(header + 0x1F);
    sample.c2_speed = in.U32(header + 0x20);
    sample.name = in.Text(header + 0x30, 28);
    sample.tag = std::string(file.begin() + static_cast<std::ptrdiff_t>(header + 0x4C),
                             file.begin() + static_cast<std::ptrdiff_t>(header + 0x50));
    // This must come before the copy, which would otherwise read beyond the vector.
    if (!in.Has(sample.data_offset, sample.length)) {
      module.error = "sample data outside the file";
      return module;
    }
    sample.data.assign(file.begin() + static_cast<std::ptrdiff_t>(sample.data_offset),
                       file.begin() + static_cast<std::ptrdiff_t>(sample.data_offset + sample.length));
    module.samples.push_back(std::move(sample));
  }
  at += 2u * module.instrument_count;
  for (std::size_t p = 0; p < module.pattern_count; ++p) {
    ReadPattern pattern;
    std::size_t where = static_cast<std::size_t>(in.U16(at + 2 * p)) * 16;
    // The pattern reader writes straight into the module's error text. A failed pattern is not
    // added, while the samples and patterns read before it stay in the result.
    if (!ReadPatternAt(in, where, pattern, module.error)) return module;
    module.patterns.push_back(pattern);
  }
  return module;
}

}  // namespace prism::artgen::testing
