/*
 * Loads an S3M module into the player's song tables and the card's memory. LoadS3m runs its steps
 * in a fixed order: header and orders, instruments, patterns, then sample data. The first step
 * fills Song with the counts that bound the later loops, and S3mLayout with the file pointers and
 * the channel map. Patterns are unpacked row by row into RowBuffer, converted to the player's
 * commands and packed again. Instrument records carry each sample's file position until the last
 * step places the data on the card. A failing step ends the load, and the session carries the
 * result.
 */
#include "player/s3m_loader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "player/card_access.h"
#include "player/instrument_records.h"
#include "player/packed_row.h"
#include "player/s3m_commands.h"
#include "player/sample_placement.h"
#include "player/sample_upload.h"
#include "player/scratch_buffer.h"
#include "player/song_header.h"
#include "player/song_memory.h"

namespace prism::player {

namespace {

// The file header.
inline constexpr std::uint32_t kHeaderBytes = 0x60;
inline constexpr std::uint32_t kOrderCountAt = 0x20;
inline constexpr std::uint32_t kInstrumentCountAt = 0x22;
inline constexpr std::uint32_t kPatternCountAt = 0x24;
inline constexpr std::uint32_t kFlagsAt = 0x26;
inline constexpr std::uint32_t kTrackerVersionAt = 0x28;
inline constexpr std::uint32_t kGlobalVolumeAt = 0x30;
inline constexpr std::uint32_t kInitialSpeedAt = 0x31;
inline constexpr std::uint32_t kInitialTempoAt = 0x32;
inline constexpr std::uint32_t kMasterVolumeAt = 0x33;
inline constexpr std::uint32_t kDefaultPanAt = 0x35;
inline constexpr std::uint32_t kChannelSettingsAt = 0x40;

inline constexpr std::uint16_t kFlagAmigaLimits = 0x10;
inline constexpr std::uint16_t kFlagFastVolumeSlides = 0x40;
inline constexpr std::uint16_t kFastSlidesTrackerVersion = 0x1300;
inline constexpr std::uint8_t kStereoBit = 0x80;
// Found at kDefaultPanAt, this value says that a pan table follows the pattern pointers.
inline constexpr std::uint8_t kPanTableMarker = 0xFC;
inline constexpr std::uint8_t kChannelDisabled = 0x80;
inline constexpr std::uint8_t kChannelAdlib = 0x10;
inline constexpr std::uint8_t kChannelRightBit = 0x08;
inline constexpr std::uint8_t kPanTableExplicit = 0x20;
inline constexpr std::uint32_t kPanTableBytes = 32;
inline constexpr std::uint8_t kOrderEnd = 0xFF;
inline constexpr std::uint8_t kOrderMarker = 0xFE;
inline constexpr std::uint8_t kSlowTempoLimit = 32;
inline constexpr std::uint8_t kSlowTempoReplacement = 127;
inline constexpr std::uint8_t kMaxVolume = 64;

// The instrument header.
inline constexpr std::uint32_t kInstrumentHeaderBytes = 76;
inline constexpr std::uint32_t kTypeAt = 0x00;
inline constexpr std::uint32_t kMemorySegmentAt = 0x0E;
inline constexpr std::uint32_t kLengthAt = 0x10;
inline constexpr std::uint32_t kLoopBeginAt = 0x14;
inline constexpr std::uint32_t kLoopEndAt = 0x18;
inline constexpr std::uint32_t kVolumeAt = 0x1C;
inline constexpr std::uint32_t kSampleFlagsAt = 0x1F;
inline constexpr std::uint32_t kC2SpeedAt = 0x20;
inline constexpr std::uint32_t kSampleNameAt = 0x30;
inline constexpr std::uint8_t kSampleType = 1;
inline constexpr std::uint8_t kLoopFlag = 0x01;

// Packed pattern entries.
inline constexpr std::uint16_t kRowsPerPattern = 64;
inline constexpr std::uint8_t kEntryChannelMask = 0x1F;
inline constexpr std::uint8_t kEntryNote = 0x20;
inline constexpr std::uint8_t kEntryVolume = 0x40;
inline constexpr std::uint8_t kEntryCommand = 0x80;
inline constexpr std::uint8_t kDroppedChannel = 0xFF;

// File pointers count units of 16 bytes: 0012h means offset 120h.
inline constexpr std::uint32_t kParagraph = 16;

using ChannelMap = std::array<std::uint8_t, kMaxChannels>;

struct S3mLayout {
  // The count as the file states it, markers included. The pointer tables lie behind that many
  // bytes, so SongLength cannot replace it.
  std::uint16_t order_count = 0;
  std::array<std::uint16_t, kMaxInstruments> instrument_pointers{};
  std::array<std::uint16_t, kMaxPatterns> pattern_pointers{};
  ChannelMap channel_map{};
};

std::uint16_t Le16At(std::span<const std::uint8_t> bytes, std::uint32_t at) { return ReadLe16(bytes, at); }

// Closes the gaps between usable channels. Settings 00h, 80h, 08h map to 0, dropped, 1, and with
// panning enabled stored channel 0 is left and 1 is right. PanningEnabled must be set before the
// call.
void MapChannels(std::span<const std::uint8_t> settings, ChannelMap& map) {
  std::uint16_t stored = 0;
  for (std::uint8_t channel = 0; channel < kMaxChannels; ++channel) {
    const std::uint8_t v = settings[channel];
    map[channel] = kDroppedChannel;
    if ((v & kChannelDisabled) || (v & kChannelAdlib)) continue;
    map[channel] = static_cast<std::uint8_t>(stored);
    if (Song.PanningEnabled == 1) {
      ChannelSide[stored] = (v & kChannelRightBit) ? kSideRight : kSideLeft;
    } else {
      ChannelSide[stored] = kSideCentre;
    }
    ++stored;
  }
  Song.StoredChannelCount = stored;
}

// HeaderBuffer is used for two reads: the fixed header, then the tables behind it, which start
// again at index 0. Every header field must therefore be taken before the second read.
bool ReadHeaderAndOrders(LoadSession& session, S3mLayout& layout) {
  std::span<std::uint8_t> h = session.HeaderBuffer;
  Song.RestartOrder = 0;
  Song.LinearFrequencies = 0;
  Song.PortamentoKeepsSample = 0;
  Song.OffsetPastEndStops = 0;
  Song.S3mTempoRule = 1;
  Song.BankUsage.fill(0);
  Song.InstrumentBytes = 0;
  std::memcpy(Song.SongTitle.data(), h.data(), kSongTitleBytes);
  Song.SongTitle[kSongTitleBytes] = '\0';
  // S3M patterns have 64 rows, so the last row is 63 for each.
  PatternLastRow.fill(kRowsPerPattern - 1);

  if (!session.Seek(0) || !session.ReadHeader(kHeaderBytes)) return false;
  layout.order_count = Le16At(h, kOrderCountAt);
  const std::uint16_t instruments = Le16At(h, kInstrumentCountAt);
  const std::uint16_t patterns = Le16At(h, kPatternCountAt);
  // These counts later index the fixed arrays in S3mLayout, so they are checked before any table
  // is read.
  if (instruments > kMaxInstruments || patterns > kMaxPatterns) {
    session.Fail(kUnknownFormat);
    return false;
  }
  Song.InstrumentCount = instruments;
  Song.FilePatternCount = patterns;
  const std::uint16_t flags = Le16At(h, kFlagsAt);
  const bool amiga = (flags & kFlagAmigaLimits) != 0;
  Song.MinPeriod = amiga ? kAmigaMinPeriod : kWideMinPeriod;
  Song.MaxPeriod = amiga ? kAmigaMaxPeriod : kWideMaxPeriod;
  // Either the flag or this one tracker version turns fast slides on; a file of that version needs
  // no flag.
  Song.FastVolumeSlides =
      ((flags & kFlagFastVolumeSlides) != 0 || Le16At(h, kTrackerVersionAt) == kFastSlidesTrackerVersion) ? 1 : 0;
  Song.InitialGlobalVolume = std::min(h[kGlobalVolumeAt], kMaxVolume);
  Song.InitialSpeed = h[kInitialSpeedAt];
  // Slow tempos were taken as a sign of a broken header.
  Song.InitialTempo = h[kInitialTempoAt] <= kSlowTempoLimit ? kSlowTempoReplacement : h[kInitialTempoAt];
  Song.PanningEnabled = (h[kMasterVolumeAt] & kStereoBit) ? 1 : 0;
  const bool pan_table = h[kDefaultPanAt] == kPanTableMarker;
  MapChannels(h.subspan(kChannelSettingsAt, kMaxChannels), layout.channel_map);

  // Two bytes for each pointer and one for each order, plus the pan table when the header
  // announces it.
  const std::uint32_t tail = (std::uint32_t{instruments} + patterns) * 2 + layout.order_count +
                             (pan_table ? kPanTableBytes : 0);
  if (!session.ReadHeader(tail)) return false;

  std::uint16_t kept = 0;
  int highest = -1;
  // Orders 0, FEh, 2, FFh, 5 become the list 0, 2: the marker is skipped and nothing after the end
  // is read. The load fails only when a real order arrives with the list already full.
  for (std::uint16_t i = 0; i < layout.order_count; ++i) {
    const std::uint8_t order = h[i];
    if (order == kOrderEnd) break;
    if (order == kOrderMarker) continue;
    if (kept == kMaxOrders) {
      session.Fail(kUnknownFormat);
      return false;
    }
    Song.OrderList[kept++] = order;
    highest = std::max<int>(highest, order);
  }
  Song.SongLength = kept;
  // One past the highest pattern the orders name, and 0 for an empty list; FilePatternCount is
  // what the file stores.
  Song.PatternCount = static_cast<std::uint16_t>(highest + 1);

  const std::uint32_t instrument_pointers_at = layout.order_count;
  // With 10 orders and 3 instruments, the instrument pointers start at 10 and the pattern pointers
  // at 16.
  const std::uint32_t pattern_pointers_at = instrument_pointers_at + 2u * instruments;
  for (std::uint16_t i = 0; i < instruments; ++i) {
    layout.instrument_pointers[i] = Le16At(h, instrument_pointers_at + 2u * i);
  }
  for (std::uint16_t p = 0; p < patterns; ++p) layout.pattern_pointers[p] = Le16At(h, pattern_pointers_at + 2u * p);

  if (pan_table) {
    const std::uint32_t pans_at = pattern_pointers_at + 2u * patterns;
    for (std::uint8_t channel = 0; channel < kMaxChannels; ++channel) {
      const std::uint8_t q = h[pans_at + channel];
      const std::uint8_t stored = layout.channel_map[channel];
      // An entry without the explicit bit leaves the side MapChannels chose. 2Ch sets pan position
      // 0Ch, filed under the stored index, not the file's channel number.
      if ((q & kPanTableExplicit) && stored != kDroppedChannel) {
        ChannelSide[stored] = static_cast<std::uint8_t>(kSideExplicitPan | (q & 0x0F));
      }
    }
  }
  return true;
}

// Builds one record per instrument in InstrumentBlock. An instrument that is not a sample gets the
// instrument part alone, with a sample count of 0, so that the numbers used in patterns still
// match.
bool ReadInstruments(LoadSession& session, const S3mLayout& layout) {
  std::span<const std::uint8_t> h = session.HeaderBuffer;
  InstrumentBlock.Take();
  for (std::uint16_t i = 0; i < Song.InstrumentCount; ++i) {
    if (!session.Seek(std::uint32_t{layout.instrument_pointers[i]} * kParagraph) ||
        !session.ReadHeader(kInstrumentHeaderBytes)) {
      return false;
    }
    std::array<std::uint8_t, kInstrumentRecordBytes + kSampleRecordBytes> record{};
    std::memcpy(record.data() + instrument_field::kName, h.data() + kSampleNameAt, instrument_field::kNameBytes);
    record[instrument_field::kKind] = kSingleSampleInstrument;
    std::uint32_t bytes = kInstrumentRecordBytes;
    if (h[kTypeAt] == kSampleType) {
      record[instrument_field::kSampleCount] = 1;
      const SampleRecordRef sample(std::span<std::uint8_t, kInstrumentRecordBytes + kSampleRecordBytes>(record)
                                       .subspan<kInstrumentRecordBytes, kSampleRecordBytes>());
      // Until the upload, CardAddress holds where the data lies in the file.
      sample.SetCardAddress(std::uint32_t{Le16At(h, kMemorySegmentAt)} * kParagraph);
      // Only the low 16 bits of the length and loop fields are taken, so a sample has at most
      // 65535 bytes.
      sample.SetLength(Le16At(h, kLengthAt));
      sample.SetLoopStart(Le16At(h, kLoopBeginAt));
      // Holds the file's loop end for now; ReadSamples needs it to settle where playback ends.
      sample.SetPlayEnd(Le16At(h, kLoopEndAt));
      sample.SetDefaultVolume(std::min(h[kVolumeAt], kMaxVolume));
      sample.SetC2Speed(Le16At(h, kC2SpeedAt));
      sample.SetLoopKind((h[kSampleFlagsAt] & kLoopFlag) ? kForwardLoop : kNoLoop);
      sample.SetSampleWidth(kEightBit);
      sample.SetSampleMuted(0);
      sample.SetDefaultPan(128);
      sample.SetRelativeNote(0);
      bytes += kSampleRecordBytes;
    }
    // The size before the append is the offset at which this record will start.
    InstrumentTable[i] = InstrumentBlock.size();
    if (!InstrumentBlock.Append(std::span<const std::uint8_t>(record).first(bytes))) {
      session.Fail(kOutOfMemory);
      return false;
    }
    Song.InstrumentBytes += bytes;
  }
  InstrumentBlock.Shrink();
  return true;
}

// An S3M note byte: octave in the high nibble, semitone 0..11 in the low
// one, FEh note off, FFh none. A semitone of 12..15 names no note.
std::uint8_t CheckedNote(std::uint8_t note) {
  if (note == kNoteOff || note == kNoNote) return note;
  return (note & 0x0F) <= 11 ? note : kNoNote;
}

// Unpacks 64 rows from a packed pattern, never reading past its length:
// a row that the data does not reach is empty, an entry cut off by the end
// is dropped.
bool UnpackPattern(std::span<const std::uint8_t> data, const ChannelMap& map) {
  std::size_t at = 0;
  for (std::uint16_t row = 0; row < kRowsPerPattern; ++row) {
    while (at < data.size()) {
      const std::uint8_t entry = data[at++];
      if (entry == 0) break;
      // The entry byte tells how many bytes follow: E3h is channel 3 with note and instrument,
      // volume, and command and parameter, 5 bytes in all.
      const std::size_t need = ((entry & kEntryNote) ? 2 : 0) + ((entry & kEntryVolume) ? 1 : 0) +
                               ((entry & kEntryCommand) ? 2 : 0);
      if (data.size() - at < need) {
        // Moving to the end keeps the remaining rows from reading the fragment as new entries.
        at = data.size();
        break;
      }
      const std::uint8_t stored = map[entry & kEntryChannelMask];
      if (stored == kDroppedChannel) {
        // A dropped channel's bytes must still be stepped over, or the next entry would be read
        // from the middle of this one.
        at += need;
        continue;
      }
      RowCell& cell = RowBuffer[stored];
      if (entry & kEntryNote) {
        cell.note = CheckedNote(data[at]);
        // The file counts instruments from 1; 0 (none) wraps to FFh.
        cell.instrument = static_cast<std::uint8_t>(data[at + 1] - 1);
        at += 2;
      }
      if (entry & kEntryVolume) {
        // Above 64 the byte would read as an XM volume-column command.
        cell.volume = std::min(data[at], kMaxVolume);
        at += 1;
      }
      if (entry & kEntryCommand) {
        // The file counts letters from 1, so A becomes 0. A command byte of 0 wraps to FFh and is
        // masked to 7Fh, which means none.
        cell.command = static_cast<std::uint8_t>((data[at] - 1) & 0x7F);
        cell.parameter = data[at + 1];
        at += 2;
      }
    }
    // Conversion must come before packing and row by row in file order, because it carries each
    // channel's last non-zero parameter along.
    ConvertS3mRow();
    if (!PackRow()) return false;
  }
  return true;
}

bool ReadPatterns(LoadSession& session, const S3mLayout& layout) {
  Song.PlayedChannelCount = 0;
  // Cleared once for the whole song, not per pattern: a parameter met in one pattern still counts
  // in the patterns stored after it.
  ClearConversionMemory();
  RowBuffer.fill(RowCell{});
  PatternBlock.Take();
  Song.PatternBytes = 0;
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  for (std::uint16_t p = 0; p < Song.FilePatternCount; ++p) {
    const std::uint16_t pointer = layout.pattern_pointers[p];
    // A parapointer of 0 would point at the file header: the pattern has
    // no data and reads as empty rows.
    if (pointer == 0) continue;
    std::array<std::uint8_t, 2> length_bytes{};
    if (!session.Seek(std::uint32_t{pointer} * kParagraph) || !session.Read(length_bytes)) return false;
    const std::uint16_t length = ReadLe16(length_bytes, 0);
    const std::span<std::uint8_t> packed = scratch.first(length);
    if (!session.Read(packed)) return false;
    // Taken before unpacking, while the block's size is still the offset where this pattern's
    // first row will go.
    PatternTable[p] = PatternBlock.size();
    if (!UnpackPattern(packed, layout.channel_map)) {
      session.Fail(kOutOfMemory);
      return false;
    }
  }
  PatternBlock.Shrink();
  // Comes before ReadSamples starts placing and uploading data on the card.
  ResetCard();
  return true;
}

// Reads the samples one at a time into the shared scratch buffer, so each must be uploaded before
// the next is read.
void ReadSamples(LoadSession& session) {
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  for (std::uint16_t i = 0; i < Song.InstrumentCount; ++i) {
    const auto sample = SampleRecordAt(i, 0);
    if (!sample) continue;
    const std::uint32_t length = sample->Length();
    // CardAddress is still the file position here. A failed read just returns; LoadS3m learns of
    // it from the session.
    if (!session.Seek(sample->CardAddress()) || !session.Read(scratch.first(length))) return;
    const std::uint32_t loop_end = sample->PlayEnd();
    std::uint8_t loop_kind = sample->LoopKind();
    // A forward loop ends playback at the loop end, if the data reaches that far. With length
    // 1000, a loop 200..800 plays to 800, and a loop 200..1200 is cut to 200..1000.
    std::uint32_t play_end = (loop_kind == kForwardLoop && length >= loop_end) ? loop_end : length;
    // A loop that starts at or past the end of the data cannot be played.
    if (loop_kind != kNoLoop && sample->LoopStart() >= play_end) {
      // A loop 1000..1200 in 1000 bytes ends up here and plays once to 1000. So does a loop end of
      // 0, which would otherwise leave nothing to play.
      loop_kind = kNoLoop;
      play_end = length;
    }
    sample->SetLoopKind(loop_kind);
    sample->SetPlayEnd(play_end);
    // LoopKind and PlayEnd are settled before placement. An empty sample is still placed, but
    // nothing is uploaded for it.
    if (PlaceSampleSequential(*sample, session.dma_upload) && play_end != 0) {
      UploadSample(sample->CardAddress(), play_end, false, true);
    }
  }
}

}  // namespace

void LoadS3m(LoadSession& session) {
  // Patterns and samples are both read through the scratch buffer, so its size is checked once,
  // before anything in Song changes.
  if (ScratchBuffer.bytes().size() < kScratchBytes) {
    session.Fail(kOutOfMemory);
    return;
  }
  S3mLayout layout;
  if (!ReadHeaderAndOrders(session, layout)) return;
  if (!ReadInstruments(session, layout)) return;
  if (!ReadPatterns(session, layout)) return;
  ReadSamples(session);
  // ReadSamples returns no result, so the session is asked whether the load succeeded before the
  // size is measured.
  if (session.ok()) session.MeasureModuleSize();
}

}  // namespace prism::player
