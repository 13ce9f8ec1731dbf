/*
 * Turns a song held as plain data into the bytes of a Scream Tracker 3 module. The image is built
 * once and bytes 1080..1083 are tested; if they read as a MOD signature, it is built again with
 * the blocks laid out around them. Each build writes the header, orders, pointer tables and pans
 * first, because their total length decides where the blocks may begin. The patterns are then
 * packed to learn their sizes, and the pointers are filled in once every block has its offset.
 */
#include "music/s3m_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace prism::artgen {
namespace {

// The header ends with the 32 channel slots, 0x40 + 32 = 0x60, and the order list follows
// directly.
constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kTitleSize = 28;
constexpr std::size_t kChannelSettingsOffset = 0x40;
constexpr std::size_t kChannelSlots = 32;
constexpr std::size_t kInstrumentHeaderSize = 0x50;
constexpr std::size_t kSampleNameSize = 28;
constexpr std::size_t kParagraph = 16;
constexpr std::size_t kModSignatureOffset = 1080;

// Header fields.
constexpr std::size_t kEofMarker = 0x1C;
constexpr std::size_t kFileType = 0x1D;
constexpr std::size_t kOrderCount = 0x20;
constexpr std::size_t kInstrumentCount = 0x22;
constexpr std::size_t kPatternCount = 0x24;
constexpr std::size_t kFlags = 0x26;
constexpr std::size_t kTrackerVersion = 0x28;
constexpr std::size_t kSampleFormat = 0x2A;
constexpr std::size_t kSignature = 0x2C;
constexpr std::size_t kGlobalVolume = 0x30;
constexpr std::size_t kInitialSpeed = 0x31;
constexpr std::size_t kInitialTempo = 0x32;
constexpr std::size_t kMasterVolume = 0x33;
constexpr std::size_t kUltraClickRemoval = 0x34;
// 0FCh here says a table of default pans follows the pattern pointers: one
// byte a channel slot, 20h plus a position 0..15 where it sets one.
constexpr std::size_t kDefaultPan = 0x35;
constexpr std::uint8_t kPanTableMarker = 0xFC;
constexpr std::uint8_t kPanGiven = 0x20;

// Scream Tracker 3.20; unsigned sample data.
constexpr std::uint16_t kTrackerVersionValue = 0x1320;
constexpr std::uint16_t kSampleFormatUnsigned = 2;
constexpr std::uint8_t kS3mFileType = 16;
// Voices a wavetable card reserves against clicks, as Scream Tracker sets it.
constexpr std::uint8_t kUltraClickChannels = 16;

// Instrument header fields.
constexpr std::size_t kInstrumentType = 0x00;
constexpr std::size_t kMemorySegmentHigh = 0x0D;
constexpr std::size_t kMemorySegmentLow = 0x0E;
constexpr std::size_t kLength = 0x10;
constexpr std::size_t kLoopBegin = 0x14;
constexpr std::size_t kLoopEnd = 0x18;
constexpr std::size_t kVolume = 0x1C;
constexpr std::size_t kSampleFlags = 0x1F;
constexpr std::size_t kC2Speed = 0x20;
constexpr std::size_t kSampleName = 0x30;
constexpr std::size_t kSampleSignature = 0x4C;
constexpr std::uint8_t kTypeSample = 1;
constexpr std::uint8_t kFlagLoop = 1;

// Packed pattern flags.
constexpr std::uint8_t kPackNoteInstrument = 0x20;
constexpr std::uint8_t kPackVolume = 0x40;
constexpr std::uint8_t kPackCommand = 0x80;

// Low byte first, so 0x1320 is stored as 20 13. It overwrites bytes that must already exist in
// `out`, and bits above the low 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

// Copies at most field - 1 characters, 27 of a 28-byte field, and writes no terminator itself: it
// relies on the field being zero beforehand.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text, std::size_t field) {
  // The last byte of a field stays 0 so that the text is terminated.
  std::size_t n = std::min(text.size(), field - 1);
  std::memcpy(out.data() + at, text.data(), n);
}

// The division drops any remainder, so the offset must be a multiple of 16. Sixteen bits reach
// offsets up to 65535 * 16 = 1048560.
std::uint16_t Paragraph(std::size_t offset) { return static_cast<std::uint16_t>(offset / kParagraph); }

// Where every block after the parapointers goes: instrument headers, then
// patterns, then sample data, each on a paragraph boundary. With
// `keep_signature_clear` a block that would cover bytes 1080..1083 starts
// after them instead, so those bytes stay zero padding.
std::vector<std::size_t> LayOutBlocks(std::size_t first, const std::vector<std::size_t>& sizes,
                                      bool keep_signature_clear) {
  std::vector<std::size_t> offsets;
  std::size_t at = first;
  for (std::size_t size : sizes) {
    // Rounds up to the next multiple of 16: 169 becomes 176, while 176 stays.
    at = (at + kParagraph - 1) / kParagraph * kParagraph;
    // Overlap of two half-open ranges: a block that ends exactly at 1080 or starts at 1084 or
    // later does not count.
    bool covers = at < kModSignatureOffset + 4 && at + size > kModSignatureOffset;
    if (keep_signature_clear && covers) {
      // Comes to 1088, the first boundary past the signature bytes. Later blocks follow on from
      // there, so the file order is kept.
      at = (kModSignatureOffset + 4 + kParagraph - 1) / kParagraph * kParagraph;
    }
    offsets.push_back(at);
    at += size;
  }
  return offsets;
}

std::vector<std::uint8_t> WriteImage(const S3mSong& song, bool keep_signature_clear) {
  // The end marker goes onto a copy, so song.orders must come without one. The count in the header
  // includes it: the show's 14 orders are written as 15.
  std::vector<std::uint8_t> order_bytes = song.orders;
  order_bytes.push_back(kS3mOrderEnd);
  std::size_t instrument_count = song.samples.size();
  std::size_t pattern_count = song.patterns.size();

  std::vector<std::uint8_t> out(kHeaderSize, 0);
  PutText(out, 0, song.title, kTitleSize);
  out[kEofMarker] = 0x1A;
  out[kFileType] = kS3mFileType;
  Put16(out, kOrderCount, static_cast<std::uint32_t>(order_bytes.size()));
  Put16(out, kInstrumentCount, static_cast<std::uint32_t>(instrument_count));
  Put16(out, kPatternCount, static_cast<std::uint32_t>(pattern_count));
  Put16(out, kFlags, 0);
  Put16(out, kTrackerVersion, kTrackerVersionValue);
  Put16(out, kSampleFormat, kSampleFormatUnsigned);
  std::memcpy(out.data() + kSignature, "SCRM", 4);
  out[kGlobalVolume] = song.global_volume;
  out[kInitialSpeed] = song.initial_speed;
  out[kInitialTempo] = song.initial_tempo;
  out[kMasterVolume] = song.master_volume;
  out[kUltraClickRemoval] = kUltraClickChannels;
  for (std::size_t c = 0; c < kChannelSlots; ++c) {
    out[kChannelSettingsOffset + c] = c < song.channel_settings.size() ? song.channel_settings[c] : kS3mChannelUnused;
  }
  out.insert(out.end(), order_bytes.begin(), order_bytes.end());
  // Both tables are sized here but hold zeros until the blocks have offsets. In the show the
  // instrument pointers start at 96 + 15 = 111 and the pattern pointers at 111 + 2 * 6 = 123.
  std::size_t instrument_pointers = out.size();
  std::size_t pattern_pointers = instrument_pointers + 2 * instrument_count;
  out.resize(pattern_pointers + 2 * pattern_count, 0);
  // This has to come before the layout, which starts from out.size(). Position 11 is stored as
  // 0x2B; slots past the end of the list get 0, which sets no position.
  if (!song.pan_positions.empty()) {
    out[kDefaultPan] = kPanTableMarker;
    for (std::size_t c = 0; c < kChannelSlots; ++c) {
      out.push_back(c < song.pan_positions.size() ? static_cast<std::uint8_t>(kPanGiven | (song.pan_positions[c] & 0x0F))
                                                  : 0);
    }
  }

  // Sizes are listed as headers, patterns, samples, and the loops below index `at` by that same
  // order. Changing one without the other would point instruments or patterns at the wrong blocks.
  std::vector<std::vector<std::uint8_t>> packed;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < instrument_count; ++i) sizes.push_back(kInstrumentHeaderSize);
  for (const S3mPattern& pattern : song.patterns) {
    packed.push_back(PackS3mPattern(pattern));
    sizes.push_back(2 + packed.back().size());
  }
  for (const S3mSample& sample : song.samples) sizes.push_back(sample.data.size());
  std::vector<std::size_t> at = LayOutBlocks(out.size(), sizes, keep_signature_clear);
  // Offsets only rise, so the last block marks the end. With no blocks the tables themselves are
  // the end. The resize also zeroes the gaps between blocks.
  std::size_t end = at.empty() ? out.size() : at.back() + sizes.back();
  out.resize((end + kParagraph - 1) / kParagraph * kParagraph, 0);

  for (std::size_t p = 0; p < pattern_count; ++p) {
    std::size_t where = at[instrument_count + p];
    Put16(out, pattern_pointers + 2 * p, Paragraph(where));
    // The length word counts itself, as Scream Tracker writes it.
    Put16(out, where, static_cast<std::uint32_t>(packed[p].size() + 2));
    std::memcpy(out.data() + where + 2, packed[p].data(), packed[p].size());
  }
  for (std::size_t i = 0; i < instrument_count; ++i) {
    const S3mSample& sample = song.samples[i];
    std::size_t h = at[i];
    std::size_t data_at = at[instrument_count + pattern_count + i];
    Put16(out, instrument_pointers + 2 * i, Paragraph(h));
    std::memcpy(out.data() + data_at, sample.data.data(), sample.data.size());
    out[h + kInstrumentType] = kTypeSample;
    // Sample data gets a 24-bit paragraph number, high byte first and then the low word, so it can
    // lie beyond the reach of the 16-bit pointers used for headers and patterns.
    std::uint32_t segment = static_cast<std::uint32_t>(data_at / kParagraph);
    out[h + kMemorySegmentHigh] = static_cast<std::uint8_t>((segment >> 16) & 0xFF);
    Put16(out, h + kMemorySegmentLow, segment & 0xFFFF);
    Put32(out, h + kLength, static_cast<std::uint32_t>(sample.data.size()));
    // A sample that does not loop gets zeros here whatever its loop fields hold. The loop end is
    // exclusive: the looped instruments set it to their sample count.
    Put32(out, h + kLoopBegin, sample.looped ? sample.loop_begin : 0);
    Put32(out, h + kLoopEnd, sample.looped ? sample.loop_end : 0);
    out[h + kVolume] = sample.volume;
    out[h + kSampleFlags] = sample.looped ? kFlagLoop : 0;
    Put32(out, h + kC2Speed, sample.c2_speed);
    PutText(out, h + kSampleName, sample.name, kSampleNameSize);
    std::memcpy(out.data() + h + kSampleSignature, "SCRS", 4);
  }
  return out;
}

}  // namespace

// Needs four readable bytes. Besides the fixed tags it accepts a digit before CHN, as in 6CHN, and
// two digits before CH, as in 10CH.
bool IsModSignature(const std::uint8_t* b) {
  auto is = [&](const char* tag) { return std::memcmp(b, tag, 4) == 0; };
  auto digit = [](std::uint8_t c) { return std::isdigit(c) != 0; };
  if (is("M.K.") || is("M!K!") || is("FLT4") || is("OCTA")) return true;
  if (digit(b[0]) && b[1] == 'C' && b[2] == 'H' && b[3] == 'N') return true;
  return digit(b[0]) && digit(b[1]) && b[2] == 'C' && b[3] == 'H';
}

// Each row is its non-empty cells in channel order, then a 0 byte, so a pattern with no cells
// still packs to 64 bytes.
std::vector<std::uint8_t> PackS3mPattern(const S3mPattern& pattern) {
  std::vector<std::uint8_t> out;
  for (int row = 0; row < kS3mRowsPerPattern; ++row) {
    for (int channel = 0; channel < pattern.channel_count(); ++channel) {
      const S3mCell& cell = pattern.At(row, channel);
      // Skipping empty cells also protects the row end: a cell that passes sets at least one flag
      // bit below, so its first byte cannot be 0, not even on channel 0.
      if (cell.Empty()) continue;
      std::uint8_t what = static_cast<std::uint8_t>(channel & 0x1F);
      // Note and instrument share one flag, so both bytes are written when either is given, the
      // other as its "none" value. A note with a volume on channel 4 starts with 0x04 + 0x20 +
      // 0x40 = 0x64 and takes four bytes.
      bool note_part = cell.note != kS3mNoNote || cell.instrument != 0;
      if (note_part) what |= kPackNoteInstrument;
      if (cell.has_volume) what |= kPackVolume;
      if (cell.command != 0) what |= kPackCommand;
      out.push_back(what);
      if (note_part) {
        out.push_back(cell.note);
        out.push_back(cell.instrument);
      }
      if (cell.has_volume) out.push_back(cell.volume);
      // A parameter is stored only along with a command; without one it is dropped.
      if (cell.command != 0) {
        out.push_back(cell.command);
        out.push_back(cell.parameter);
      }
    }
    out.push_back(0);
  }
  return out;
}

std::vector<std::uint8_t> WriteS3m(const S3mSong& song) {
  std::vector<std::uint8_t> image = WriteImage(song, false);
  // The size test comes first because a short image has no bytes there to compare. The padded
  // layout is used only on a match, so other songs keep the tighter one.
  if (image.size() >= kModSignatureOffset + 4 && IsModSignature(image.data() + kModSignatureOffset)) {
    image = WriteImage(song, true);
  }
  return image;
}

}  // namespace prism::artgen
