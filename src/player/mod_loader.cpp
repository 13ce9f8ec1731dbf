#include "player/mod_loader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "player/card_access.h"
#include "player/fine_tune_table.h"
#include "player/instrument_records.h"
#include "player/mod_cells.h"
#include "player/packed_row.h"
#include "player/player_state.h"
#include "player/sample_placement.h"
#include "player/sample_upload.h"
#include "player/scratch_buffer.h"
#include "player/song_header.h"
#include "player/song_memory.h"

namespace prism::player {

namespace {

// The file header, all within the first 1,084 bytes.
inline constexpr std::uint32_t kTitleBytes = 20;
inline constexpr std::uint32_t kSampleHeadersAt = 20;
inline constexpr std::uint32_t kSampleHeaderBytes = 30;
inline constexpr std::uint16_t kModSamples = 31;
inline constexpr std::uint32_t kSongLengthAt = 950;
inline constexpr std::uint32_t kRestartAt = 951;
inline constexpr std::uint32_t kOrderTableAt = 952;
inline constexpr std::uint32_t kModOrders = 128;
inline constexpr std::uint32_t kPatternsAt = 1084;
// Restart bytes of 78h and above were written by trackers that had no
// restart position (7Fh is the common one).
inline constexpr std::uint8_t kFirstNoRestartByte = 0x78;

// A sample header, big-endian words.
inline constexpr std::uint32_t kSampleNameBytes = 22;
inline constexpr std::uint32_t kLengthWordAt = 22;
inline constexpr std::uint32_t kFineTuneAt = 24;
inline constexpr std::uint32_t kVolumeAt = 25;
inline constexpr std::uint32_t kLoopStartWordAt = 26;
inline constexpr std::uint32_t kLoopLengthWordAt = 28;
// A length of one or two words is what trackers write for an empty slot.
inline constexpr std::uint16_t kLongestEmptyLength = 2;
// A loop of one word (two bytes) or less means "no loop".
inline constexpr std::uint32_t kLongestNoLoopBytes = 2;
// The most of one sample that the 16-bit length keeps: the largest even
// 16-bit count.
inline constexpr std::uint32_t kLongestKeptSample = 65'534;
inline constexpr std::uint8_t kMaxVolume = 64;

inline constexpr std::uint16_t kRowsPerPattern = 64;
// Patterns are read seven at a time: 7 x 32 channels x 256 bytes fit the
// 64 KB scratch buffer.
inline constexpr std::uint16_t kPatternsPerRead = 7;
inline constexpr std::uint32_t kPatternBytesPerChannel = kRowsPerPattern * kModCellBytes;

std::uint16_t Be16At(std::span<const std::uint8_t> bytes, std::uint32_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The low nibble as a signed 4-bit number, -8..7.
int SignedNibble(std::uint8_t byte) {
  const int nibble = byte & 0x0F;
  return nibble >= 8 ? nibble - 16 : nibble;
}

void SetSongFields(std::span<const std::uint8_t> h) {
  Song.MinPeriod = kWideMinPeriod;
  Song.MaxPeriod = kWideMaxPeriod;
  Song.InitialGlobalVolume = 64;
  Song.InitialSpeed = 6;
  Song.InitialTempo = 125;
  Song.PanningEnabled = 1;
  Song.FastVolumeSlides = 0;
  Song.LinearFrequencies = 0;
  Song.PortamentoKeepsSample = 0;
  Song.OffsetPastEndStops = 0;
  Song.S3mTempoRule = 0;
  Song.BankUsage.fill(0);
  Song.InstrumentBytes = 0;

  Song.SongTitle.fill('\0');
  std::memcpy(Song.SongTitle.data(), h.data(), kTitleBytes);
  PatternLastRow.fill(kRowsPerPattern - 1);
  for (std::size_t c = 0; c < ChannelSide.size(); ++c) {
    // Left, right, right, left: the Amiga's channel pairs.
    ChannelSide[c] = (c % 4 == 1 || c % 4 == 2) ? kSideRight : kSideLeft;
  }

  // A length of 0 would play nothing and one past 128 would read past the
  // order table.
  Song.SongLength = std::clamp<std::uint16_t>(h[kSongLengthAt], 1, kModOrders);
  const std::uint8_t restart = h[kRestartAt];
  Song.RestartOrder = (restart < kFirstNoRestartByte && restart < Song.SongLength) ? restart : 0;

  // Every entry counts for PatternCount, also those past the song length:
  // trackers store unused patterns, and the sample data lies after them.
  Song.OrderList.fill(0);
  std::uint16_t highest = 0;
  for (std::uint32_t i = 0; i < kModOrders; ++i) {
    Song.OrderList[i] = h[kOrderTableAt + i];
    highest = std::max<std::uint16_t>(highest, Song.OrderList[i]);
  }
  Song.PatternCount = static_cast<std::uint16_t>(highest + 1);
}

// One sample header into its record. Returns the record's size, or 0 when
// the load has failed.
std::uint32_t LoadSample(LoadSession& session, std::span<const std::uint8_t> header,
                         std::span<std::uint8_t, kInstrumentRecordBytes + kSampleRecordBytes> record) {
  std::memcpy(record.data() + instrument_field::kName, header.data(), kSampleNameBytes);
  record[instrument_field::kKind] = kSingleSampleInstrument;
  const std::uint16_t length_words = Be16At(header, kLengthWordAt);
  // As the original: the data of an empty slot is not read, so whatever
  // bytes it holds are taken as the start of the next sample.
  if (length_words <= kLongestEmptyLength) return kInstrumentRecordBytes;

  record[instrument_field::kSampleCount] = 1;
  const SampleRecordRef sample(record.subspan<kInstrumentRecordBytes, kSampleRecordBytes>());
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  const std::uint32_t file_length = std::uint32_t{length_words} * 2;
  const std::uint32_t length = std::min(file_length, kLongestKeptSample);
  if (!session.Read(scratch.first(length))) return 0;

  const int fine_tune = SignedNibble(header[kFineTuneAt]);
  sample.SetC2Speed(FineTuneTable[static_cast<std::size_t>(128 + 16 * fine_tune)]);
  sample.SetDefaultVolume(std::min(header[kVolumeAt], kMaxVolume));
  sample.SetLength(length);
  const std::uint32_t loop_start = std::uint32_t{Be16At(header, kLoopStartWordAt)} * 2;
  const std::uint32_t loop_bytes = std::uint32_t{Be16At(header, kLoopLengthWordAt)} * 2;
  // 32-bit: a loop that ends past 64 KB is cut at the data's end instead of
  // wrapping to a short one.
  const std::uint32_t loop_end = loop_start + loop_bytes;
  std::uint8_t loop_kind = kNoLoop;
  std::uint32_t play_end = length;
  if (loop_bytes > kLongestNoLoopBytes) {
    loop_kind = kForwardLoop;
    play_end = std::min(loop_end, length);
  }
  // A loop that starts at or past the end of the data cannot be played.
  if (loop_kind != kNoLoop && loop_start >= play_end) {
    loop_kind = kNoLoop;
    play_end = length;
  }
  sample.SetLoopStart(loop_start);
  sample.SetLoopKind(loop_kind);
  sample.SetPlayEnd(play_end);
  sample.SetSampleWidth(kEightBit);
  sample.SetSampleMuted(0);
  sample.SetDefaultPan(128);
  sample.SetRelativeNote(0);
  // MOD data is signed already: no inversion.
  if (PlaceSampleSequential(sample, session.dma_upload) && play_end != 0) {
    UploadSample(sample.CardAddress(), play_end, false, false);
  }
  // The part past what is kept still belongs to this sample; it is read
  // (not sought past) so that a file cut short inside it is noticed.
  if (file_length > length && !session.Read(scratch.first(file_length - length))) return 0;
  return kInstrumentRecordBytes + kSampleRecordBytes;
}

bool LoadSamples(LoadSession& session) {
  std::span<const std::uint8_t> h = session.HeaderBuffer;
  ResetCard();
  const std::uint32_t samples_at =
      kPatternsAt + std::uint32_t{Song.PatternCount} * Song.StoredChannelCount * kPatternBytesPerChannel;
  if (!session.Seek(samples_at)) return false;
  Song.InstrumentCount = kModSamples;
  InstrumentBlock.Take();
  for (std::uint16_t i = 0; i < kModSamples; ++i) {
    std::array<std::uint8_t, kInstrumentRecordBytes + kSampleRecordBytes> record{};
    const std::uint32_t bytes =
        LoadSample(session, h.subspan(kSampleHeadersAt + kSampleHeaderBytes * i, kSampleHeaderBytes), record);
    if (bytes == 0) return false;
    InstrumentTable[i] = InstrumentBlock.size();
    if (!InstrumentBlock.Append(std::span<const std::uint8_t>(record).first(bytes))) {
      session.Fail(kOutOfMemory);
      return false;
    }
    Song.InstrumentBytes += bytes;
  }
  InstrumentBlock.Shrink();
  Song.PlayedChannelCount = 0;
  session.MeasureModuleSize();
  return session.ok();
}

bool LoadPatterns(LoadSession& session) {
  if (!session.Seek(kPatternsAt)) return false;
  PatternBlock.Take();
  Song.PatternBytes = 0;
  RowBuffer.fill(RowCell{});
  const bool speed_only = Player.ModSpeedOnly != 0;
  const std::uint32_t channels = Song.StoredChannelCount;
  const std::uint32_t pattern_bytes = channels * kPatternBytesPerChannel;
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  for (std::uint16_t first = 0; first < Song.PatternCount; first += kPatternsPerRead) {
    const std::uint16_t group = std::min<std::uint16_t>(kPatternsPerRead, Song.PatternCount - first);
    if (!session.Read(scratch.first(group * pattern_bytes))) return false;
    for (std::uint16_t g = 0; g < group; ++g) {
      PatternTable[first + g] = PatternBlock.size();
      const std::span<const std::uint8_t> pattern = scratch.subspan(g * pattern_bytes, pattern_bytes);
      for (std::uint32_t row = 0; row < kRowsPerPattern; ++row) {
        for (std::uint32_t c = 0; c < channels; ++c) {
          const auto cell = pattern.subspan((row * channels + c) * kModCellBytes).first<kModCellBytes>();
          RowBuffer[c] = ConvertModCell(cell, speed_only);
        }
        // Cells past the song's channels stay empty from the fill above.
        if (!PackRow(static_cast<std::uint16_t>(channels))) {
          session.Fail(kOutOfMemory);
          return false;
        }
      }
    }
  }
  PatternBlock.Shrink();
  ResetCard();
  return true;
}

}  // namespace

void LoadMod(LoadSession& session) {
  if (ScratchBuffer.bytes().size() < kScratchBytes) {
    session.Fail(kOutOfMemory);
    return;
  }
  // The signature gives at most 99; the rows hold 32.
  if (Song.StoredChannelCount == 0 || Song.StoredChannelCount > kMaxChannels) {
    session.Fail(kUnknownFormat);
    return;
  }
  SetSongFields(session.HeaderBuffer);
  if (!LoadSamples(session)) return;
  LoadPatterns(session);
}

}  // namespace prism::player
