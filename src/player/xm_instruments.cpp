/*
 * Turns one instrument header and the sample headers after it into packed records, built in a
 * local array and appended to InstrumentBlock in one piece. LoadXmInstrument checks the declared
 * sizes, then StoreExtension fills the part the samples share and StoreSample one record per
 * sample header, whose placement and sizes go back to the caller as XmSampleData. The position
 * advances by the declared sizes, not by the bytes read, and MoveToModulePosition checks each step
 * against the file.
 */
#include "player/xm_instruments.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "player/fine_tune_table.h"
#include "player/instrument_records.h"
#include "player/sample_placement.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player/xm_file_position.h"

namespace prism::player {

namespace {

// The instrument header.
inline constexpr std::uint32_t kNameAt = 4;
inline constexpr std::uint32_t kNameBytes = 22;
inline constexpr std::uint32_t kSampleCountAt = 27;
inline constexpr std::uint32_t kSampleHeaderSizeAt = 29;
inline constexpr std::uint32_t kKeyMapAt = 33;
inline constexpr std::uint32_t kVolumeEnvelopeAt = 129;
inline constexpr std::uint32_t kPanEnvelopeAt = 177;
inline constexpr std::uint32_t kVolumePointCountAt = 225;
inline constexpr std::uint32_t kPanPointCountAt = 226;
inline constexpr std::uint32_t kVolumeSustainAt = 227;
inline constexpr std::uint32_t kVolumeLoopStartAt = 228;
inline constexpr std::uint32_t kVolumeLoopEndAt = 229;
inline constexpr std::uint32_t kPanSustainAt = 230;
inline constexpr std::uint32_t kPanLoopStartAt = 231;
inline constexpr std::uint32_t kPanLoopEndAt = 232;
inline constexpr std::uint32_t kVolumeTypeAt = 233;
inline constexpr std::uint32_t kPanTypeAt = 234;
inline constexpr std::uint32_t kVibratoTypeAt = 235;
inline constexpr std::uint32_t kVibratoSweepAt = 236;
inline constexpr std::uint32_t kVibratoDepthAt = 237;
inline constexpr std::uint32_t kVibratoRateAt = 238;
inline constexpr std::uint32_t kFadeOutAt = 239;
inline constexpr std::uint32_t kKeyMapNotes = 96;
// Each envelope point is a 16-bit position and a 16-bit value.
inline constexpr std::uint32_t kEnvelopePointBytes = 4;

// The sample header.
inline constexpr std::uint32_t kLengthAt = 0;
inline constexpr std::uint32_t kLoopStartAt = 4;
inline constexpr std::uint32_t kLoopLengthAt = 8;
inline constexpr std::uint32_t kVolumeAt = 12;
inline constexpr std::uint32_t kFineTuneAt = 13;
inline constexpr std::uint32_t kTypeAt = 14;
inline constexpr std::uint32_t kPanAt = 15;
inline constexpr std::uint32_t kRelativeNoteAt = 16;
inline constexpr std::uint32_t kSampleNameAt = 18;
inline constexpr std::uint8_t kTypeLoopBits = 0x03;
inline constexpr std::uint8_t kTypeSixteenBit = 0x10;
inline constexpr std::uint8_t kMaxVolume = 64;

// The local record has room for the most samples the loader accepts, so the subspans taken from it
// stay inside as long as the sample count is checked first.
inline constexpr std::uint32_t kLargestRecord =
    kInstrumentRecordBytes + kInstrumentExtensionBytes + kMaxXmSamples * kSampleRecordBytes;

// Splits the interleaved pairs into two arrays. For point 2 of an envelope at 129, x comes from
// bytes 137 and 138 and goes to x_at + 4, y comes from byte 139 and goes to y_at + 2. All points
// are copied, whatever count the header gives.
void StoreEnvelope(std::span<const std::uint8_t> h, std::uint32_t points_at, std::span<std::uint8_t> extension,
                   std::uint32_t x_at, std::uint32_t y_at) {
  for (std::uint32_t point = 0; point < extension_field::kEnvelopePoints; ++point) {
    const std::uint32_t at = points_at + kEnvelopePointBytes * point;
    WriteLe16(extension, x_at + 2 * point, ReadLe16(h, at));
    // Values run 0..64: the low byte is all of it.
    extension[y_at + point] = h[at + 2];
  }
}

// Reads as far as byte 240 of the header, so it is called only for instruments with samples, whose
// header size has been checked against 241.
void StoreExtension(std::span<const std::uint8_t> h, std::span<std::uint8_t> extension) {
  using namespace extension_field;
  // Two notes share a byte, the even one in the low nibble: samples 3 and 10 for notes 0 and 1
  // give A3h.
  for (std::uint32_t k = 0; k < kKeyMapBytes; ++k) {
    const std::uint8_t low = h[kKeyMapAt + 2 * k] & 0x0F;
    const std::uint8_t high = h[kKeyMapAt + 2 * k + 1] & 0x0F;
    extension[kKeyMap + k] = static_cast<std::uint8_t>(low | (high << 4));
  }
  static_assert(kKeyMapBytes * 2 == kKeyMapNotes);
  extension[kVolumeEnvelopeType] = h[kVolumeTypeAt];
  // Playback indexes the 12 points by the count: more would read past them.
  extension[kVolumeEnvelopePoints] = std::min<std::uint8_t>(h[kVolumePointCountAt], kEnvelopePoints);
  StoreEnvelope(h, kVolumeEnvelopeAt, extension, kVolumeEnvelopeX, kVolumeEnvelopeY);
  extension[kVolumeSustainPoint] = h[kVolumeSustainAt];
  extension[kVolumeLoopStart] = h[kVolumeLoopStartAt];
  extension[kVolumeLoopEnd] = h[kVolumeLoopEndAt];
  extension[kPanEnvelopeType] = h[kPanTypeAt];
  extension[kPanEnvelopePoints] = std::min<std::uint8_t>(h[kPanPointCountAt], kEnvelopePoints);
  StoreEnvelope(h, kPanEnvelopeAt, extension, kPanEnvelopeX, kPanEnvelopeY);
  extension[kPanSustainPoint] = h[kPanSustainAt];
  extension[kPanLoopStart] = h[kPanLoopStartAt];
  extension[kPanLoopEnd] = h[kPanLoopEndAt];
  extension[kVibratoType] = h[kVibratoTypeAt];
  extension[kVibratoSweep] = h[kVibratoSweepAt];
  extension[kVibratoDepth] = h[kVibratoDepthAt];
  extension[kVibratoRate] = h[kVibratoRateAt];
  WriteLe16(extension, kVolumeFadeOut, ReadLe16(h, kFadeOutAt));
}

// One sample header into its record; places the sample and notes what its
// data needs.
XmSampleData StoreSample(std::span<const std::uint8_t> h, const SampleRecordRef& sample, bool dma_upload) {
  std::memcpy(sample.bytes().data() + sample_field::kName, h.data() + kSampleNameAt, sample_field::kNameBytes);
  sample.bytes()[sample_field::kZero] = 0;
  const std::uint32_t file_bytes = ReadLe32(h, kLengthAt);
  const std::uint8_t type = h[kTypeAt];
  const bool sixteen_bit = (type & kTypeSixteenBit) != 0;
  // 16-bit data is counted in bytes, two to a point: an odd count or loop
  // point would split a point, so they are taken down to even.
  const std::uint32_t unit_mask = sixteen_bit ? ~std::uint32_t{1} : ~std::uint32_t{0};
  const std::uint32_t length = file_bytes & unit_mask;
  const std::uint32_t loop_start = ReadLe32(h, kLoopStartAt) & unit_mask;
  // Not rounded here, because the end is rounded after the addition: for 16-bit data, start 101
  // and length 51 give 100 + 51 = 151, taken down to 150.
  const std::uint32_t loop_bytes = ReadLe32(h, kLoopLengthAt);
  // In 64 bits: a loop end past 4 GB is past the length, never a short wrap.
  const std::uint64_t loop_end = (std::uint64_t{loop_start} + loop_bytes) & ~std::uint64_t{sixteen_bit ? 1u : 0u};
  // A loop length of zero means no loop, whatever the type bits say.
  std::uint8_t loop_kind = loop_bytes == 0 ? std::uint8_t{kNoLoop} : static_cast<std::uint8_t>(type & kTypeLoopBits);
  // A loop that ends inside the data cuts the sample there: length 1000 with a loop from 200 to
  // 600 plays and uploads 600 bytes. With a loop end past the data, the length stands.
  std::uint32_t play_end = (loop_kind != kNoLoop && length >= loop_end) ? static_cast<std::uint32_t>(loop_end) : length;
  // A loop that starts at or past the end of the data cannot be played.
  if (loop_kind != kNoLoop && loop_start >= play_end) {
    loop_kind = kNoLoop;
    // Needed for a 16-bit loop of one byte: start 100 and end 101 round to the same 100, and
    // without this the sample would stop at 100.
    play_end = length;
  }
  sample.SetLength(length);
  sample.SetLoopStart(loop_start);
  sample.SetPlayEnd(play_end);
  sample.SetDefaultVolume(std::min(h[kVolumeAt], kMaxVolume));
  const auto fine_tune = static_cast<std::int8_t>(h[kFineTuneAt]);
  // The signed fine-tune -128..127 becomes an index 0..255, so 0 takes entry 128.
  sample.SetC2Speed(FineTuneTable[static_cast<std::size_t>(128 + fine_tune)]);
  sample.SetLoopKind(loop_kind);
  sample.SetSampleWidth(sixteen_bit ? kSixteenBit : kEightBit);
  sample.SetSampleMuted(0);
  sample.SetDefaultPan(h[kPanAt]);
  sample.SetRelativeNote(RelativeNoteByte(static_cast<std::int8_t>(h[kRelativeNoteAt])));

  XmSampleData data;
  // The unrounded size, because ReadInstruments adds it to its position to find the next sample's
  // data.
  data.file_bytes = file_bytes;
  data.upload_bytes = play_end;
  // The placement is given only the record and the upload mode, so length, play end and width must
  // be set before it, and the card address is read after it. A sample that gets no place does not
  // fail the load here; the outcome is passed on in the result.
  data.placed = PlaceSampleInBank(sample, dma_upload);
  data.card_address = sample.CardAddress();
  data.width = sample.SampleWidth();
  return data;
}

}  // namespace

std::uint8_t RelativeNoteByte(std::int8_t semitones) {
  // Floor division: -1 is octave -1, semitone 11.
  int octave = semitones / 12;
  // Division in C++ truncates toward zero, so a negative remainder is moved up by 12 and the
  // octave down by one.
  int semitone = semitones % 12;
  if (semitone < 0) {
    semitone += 12;
    octave -= 1;
  }
  // The octave is in two's complement above the semitone: 14 semitones give 12h, and -1 gives -16
  // + 11 = -5, stored as FBh.
  return static_cast<std::uint8_t>((octave * 16 + semitone) & 0xFF);
}

// InstrumentBlock and InstrumentTable are untouched until every sample header has been read, but
// samples already handled may have been placed by the time a later one fails.
bool LoadXmInstrument(LoadSession& session, std::uint16_t instrument, std::uint64_t& position,
                      XmInstrumentSamples& samples) {
  const std::span<std::uint8_t> h = session.HeaderBuffer;
  const std::uint64_t start = position;
  if (!MoveToModulePosition(session, start) || !session.ReadHeader(4)) return false;
  const std::uint32_t header_bytes = ReadLe32(h, 0);
  // This check also keeps the subtraction of 4 in the read below from wrapping.
  if (header_bytes < kXmInstrumentFixedBytes) {
    session.Fail(kReadFailed);
    return false;
  }
  // Only what the HeaderBuffer holds is read; the rest is passed over.
  const std::uint32_t read_bytes = std::min<std::uint32_t>(header_bytes, kHeaderBufferBytes);
  if (!session.Read(h.subspan(4, read_bytes - 4))) return false;
  // Clears what earlier reads left in the shared buffer: with a header of 29 bytes, the sample
  // header size at 29 would otherwise be old data.
  std::fill(h.begin() + read_bytes, h.end(), std::uint8_t{0});
  const std::uint16_t sample_count = ReadLe16(h, kSampleCountAt);
  // Both the local record and samples.samples are sized for kMaxXmSamples, so this comes before
  // either is filled.
  if (sample_count > kMaxXmSamples) {
    session.Fail(kUnknownFormat);
    return false;
  }
  if (sample_count != 0 && header_bytes < kXmInstrumentWithSamplesFixedBytes) {
    session.Fail(kReadFailed);
    return false;
  }
  // Only the low 16 bits count.
  const std::uint32_t sample_header_bytes = ReadLe32(h, kSampleHeaderSizeAt) & 0xFFFF;
  // A smaller size would make the 40-byte reads overlap; with a larger one, such as 48, 40 bytes
  // are read and the position moves by 48.
  if (sample_count != 0 && sample_header_bytes < kXmSampleHeaderFixedBytes) {
    session.Fail(kReadFailed);
    return false;
  }

  std::array<std::uint8_t, kLargestRecord> record{};
  std::memcpy(record.data() + instrument_field::kName, h.data() + kNameAt, kNameBytes);
  record[instrument_field::kKind] = kXmInstrument;
  record[instrument_field::kSampleCount] = static_cast<std::uint8_t>(sample_count & 0xFF);
  std::uint32_t bytes = kInstrumentRecordBytes;
  samples.count = static_cast<std::uint8_t>(sample_count);
  position = start + header_bytes;

  if (sample_count != 0) {
    StoreExtension(h, std::span<std::uint8_t>(record).subspan(kInstrumentRecordBytes, kInstrumentExtensionBytes));
    bytes += kInstrumentExtensionBytes;
    std::array<std::uint8_t, kXmSampleHeaderFixedBytes> sample_header{};
    for (std::uint16_t j = 0; j < sample_count; ++j) {
      if (!MoveToModulePosition(session, position) || !session.Read(sample_header)) return false;
      position += sample_header_bytes;
      const SampleRecordRef sample(std::span<std::uint8_t>(record).subspan(bytes).first<kSampleRecordBytes>());
      samples.samples[j] = StoreSample(sample_header, sample, session.dma_upload);
      bytes += kSampleRecordBytes;
    }
  }

  // The offset is taken before the append, while the block's size is still where this record will
  // start.
  InstrumentTable[instrument] = InstrumentBlock.size();
  // Only the used part is stored: an instrument without samples has no extension after its record.
  if (!InstrumentBlock.Append(std::span<const std::uint8_t>(record).first(bytes))) {
    session.Fail(kOutOfMemory);
    return false;
  }
  Song.InstrumentBytes += bytes;
  // LoadXmSampleData is given no position, so the session must already stand at the first data
  // byte. This also passes over the unread rest of the last header.
  return MoveToModulePosition(session, position);
}

}  // namespace prism::player
