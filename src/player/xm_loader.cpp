#include "player/xm_loader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "player/card_access.h"
#include "player/instrument_records.h"
#include "player/packed_row.h"
#include "player/player_state.h"
#include "player/scratch_buffer.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player/xm_cells.h"
#include "player/xm_file_position.h"
#include "player/xm_instruments.h"
#include "player/xm_sample_data.h"

namespace prism::player {

namespace {

// The file header, all within the first 1,084 bytes.
inline constexpr std::uint32_t kModuleNameAt = 17;
inline constexpr std::uint32_t kModuleNameBytes = 20;
inline constexpr std::uint32_t kVersionAt = 58;
inline constexpr std::uint32_t kHeaderSizeAt = 60;
inline constexpr std::uint32_t kSongLengthAt = 64;
inline constexpr std::uint32_t kRestartAt = 66;
inline constexpr std::uint32_t kChannelsAt = 68;
inline constexpr std::uint32_t kPatternsAt = 70;
inline constexpr std::uint32_t kInstrumentsAt = 72;
inline constexpr std::uint32_t kFlagsAt = 74;
inline constexpr std::uint32_t kTempoAt = 76;
inline constexpr std::uint32_t kBpmAt = 78;
inline constexpr std::uint32_t kOrderTableAt = 80;
inline constexpr std::uint16_t kFirstVersion = 0x0104;
inline constexpr std::uint16_t kFlagLinearFrequencies = 0x0001;

// The pattern header: length, packing type, rows, packed data size.
inline constexpr std::uint32_t kPatternHeaderFixedBytes = 9;
inline constexpr std::uint32_t kPatternRowsAt = 5;
inline constexpr std::uint32_t kPatternDataSizeAt = 7;

// Takes the song fields; `position` becomes where the first pattern starts.
bool ReadHeader(LoadSession& session, std::uint64_t& position) {
  std::span<const std::uint8_t> h = session.HeaderBuffer;
  // The fields below come from the first read; a file that ends inside them
  // is cut short.
  if (session.header_bytes < kOrderTableAt) {
    session.Fail(kReadFailed);
    return false;
  }
  if (ReadLe16(h, kVersionAt) < kFirstVersion) {
    session.Fail(kXmVersionTooOld);
    return false;
  }
  const std::uint16_t song_length = ReadLe16(h, kSongLengthAt);
  const std::uint16_t channels = ReadLe16(h, kChannelsAt);
  const std::uint16_t patterns = ReadLe16(h, kPatternsAt);
  const std::uint16_t instruments = ReadLe16(h, kInstrumentsAt);
  if (song_length > kMaxOrders || channels > kMaxChannels || patterns > kMaxPatterns ||
      instruments > kMaxInstruments) {
    session.Fail(kUnknownFormat);
    return false;
  }

  if (session.header_bytes < kOrderTableAt + std::size_t{song_length}) {
    session.Fail(kReadFailed);
    return false;
  }

  Song.InitialGlobalVolume = 64;
  Song.MinPeriod = kWideMinPeriod;
  Song.MaxPeriod = kWideMaxPeriod;
  Song.PanningEnabled = 1;
  Song.FastVolumeSlides = 0;
  Song.PortamentoKeepsSample = 1;
  Song.OffsetPastEndStops = 1;
  Song.S3mTempoRule = 0;
  Song.BankUsage.fill(0);
  Song.InstrumentBytes = 0;
  for (std::size_t c = 0; c < ChannelSide.size(); ++c) {
    ChannelSide[c] = (c % 4 == 1 || c % 4 == 2) ? kSideRight : kSideLeft;
  }

  Song.SongTitle.fill('\0');
  std::memcpy(Song.SongTitle.data(), h.data() + kModuleNameAt, kModuleNameBytes);
  Song.SongLength = song_length;
  const std::uint16_t restart = ReadLe16(h, kRestartAt);
  Song.RestartOrder = restart < song_length ? restart : 0;
  Song.StoredChannelCount = channels;
  Song.FilePatternCount = patterns;
  Song.InstrumentCount = instruments;
  Song.LinearFrequencies = (ReadLe16(h, kFlagsAt) & kFlagLinearFrequencies) ? 1 : 0;
  Song.InitialSpeed = h[kTempoAt];
  Song.InitialTempo = h[kBpmAt];
  Song.OrderList.fill(0);
  int highest = -1;
  for (std::uint16_t i = 0; i < song_length; ++i) {
    Song.OrderList[i] = h[kOrderTableAt + i];
    highest = std::max<int>(highest, Song.OrderList[i]);
  }
  Song.PatternCount = static_cast<std::uint16_t>(highest + 1);
  position = std::uint64_t{kHeaderSizeAt} + ReadLe32(h, kHeaderSizeAt);
  return true;
}

// Converts rows of one pattern's packed notes. A note the data does not
// reach is empty.
bool ConvertPattern(std::span<const std::uint8_t> data, std::uint16_t rows, bool speed_only) {
  std::size_t at = 0;
  for (std::uint16_t row = 0; row < rows; ++row) {
    for (std::uint16_t c = 0; c < Song.StoredChannelCount; ++c) {
      at = ReadXmNote(data, at, RowBuffer[c]);
      ConvertXmCommand(RowBuffer[c], speed_only);
    }
    // The cells past the song's channels stay empty.
    if (!PackRow(Song.StoredChannelCount)) return false;
  }
  return true;
}

bool ReadPatterns(LoadSession& session, std::uint64_t& position) {
  Song.PlayedChannelCount = 0;
  PatternBlock.Take();
  // Also without patterns: nothing of an earlier song may be counted.
  Song.PatternBytes = 0;
  RowBuffer.fill(RowCell{});
  const bool speed_only = Player.ModSpeedOnly != 0;
  const std::span<std::uint8_t> scratch = ScratchBuffer.bytes();
  std::array<std::uint8_t, kPatternHeaderFixedBytes> header{};
  for (std::uint16_t p = 0; p < Song.FilePatternCount; ++p) {
    if (!MoveToModulePosition(session, position) || !session.Read(header)) return false;
    const std::uint32_t header_bytes = ReadLe32(header, 0);
    if (header_bytes < kPatternHeaderFixedBytes) {
      session.Fail(kReadFailed);
      return false;
    }
    // 1 to 256 rows, kept as the last row's number in 8 bits.
    const auto last_row = static_cast<std::uint8_t>(ReadLe16(header, kPatternRowsAt) - 1);
    PatternLastRow[p] = last_row;
    const std::uint16_t data_bytes = ReadLe16(header, kPatternDataSizeAt);
    position += header_bytes;
    if (header_bytes > kPatternHeaderFixedBytes && !MoveToModulePosition(session, position)) return false;
    const std::span<std::uint8_t> data = scratch.first(data_bytes);
    if (!session.Read(data)) return false;
    position += data_bytes;
    // A pattern without data reads as empty rows, and one that no order
    // names is not kept.
    if (data_bytes == 0 || p >= Song.PatternCount) continue;
    PatternTable[p] = PatternBlock.size();
    if (!ConvertPattern(data, std::uint16_t{last_row} + 1, speed_only)) {
      session.Fail(kOutOfMemory);
      return false;
    }
  }
  PatternBlock.Shrink();
  ResetCard();
  return true;
}

bool ReadInstruments(LoadSession& session, std::uint64_t& position) {
  InstrumentBlock.Take();
  for (std::uint16_t i = 0; i < Song.InstrumentCount; ++i) {
    XmInstrumentSamples samples;
    if (!LoadXmInstrument(session, i, position, samples)) return false;
    // The data of all the instrument's samples follows its sample headers.
    for (std::uint8_t j = 0; j < samples.count; ++j) {
      if (!LoadXmSampleData(session, samples.samples[j])) return false;
      position += samples.samples[j].file_bytes;
    }
  }
  InstrumentBlock.Shrink();
  return true;
}

}  // namespace

void LoadXm(LoadSession& session) {
  std::uint64_t position = 0;
  // The version is refused before anything else is touched.
  if (!ReadHeader(session, position)) return;
  if (ScratchBuffer.bytes().size() < kScratchBytes) {
    session.Fail(kOutOfMemory);
    return;
  }
  if (!ReadPatterns(session, position)) return;
  if (Song.InstrumentCount != 0 && !ReadInstruments(session, position)) return;
  if (session.ok()) session.MeasureModuleSize();
}

}  // namespace prism::player
