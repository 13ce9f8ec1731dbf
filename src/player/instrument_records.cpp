/*
 * Finds and reads instrument and sample records packed as bytes in the InstrumentBlock.
 * InstrumentTable gives each record's offset; InstrumentRecordAt checks it and returns the record
 * cut to its full size, and the extension and sample readers build on that check. The results are
 * views into the block, not copies, so a write through them changes the stored record.
 */
#include "player/instrument_records.h"

#include <algorithm>

#include "player/fine_tune_table.h"
#include "player/song_header.h"
#include "player/song_memory.h"

namespace prism::player {

// Starts out with no records, so a lookup before the first load finds nothing; a zero would name
// offset 0, a real place.
std::array<std::uint32_t, kMaxInstruments> InstrumentTable = [] {
  std::array<std::uint32_t, kMaxInstruments> table{};
  table.fill(kNoRecord);
  return table;
}();

// No bounds check: at and at + 1 must lie within bytes.
std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::uint32_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::uint32_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

void WriteLe16(std::span<std::uint8_t> bytes, std::uint32_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteLe32(std::span<std::uint8_t> bytes, std::uint32_t at, std::uint32_t value) {
  for (std::uint32_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

void SampleRecordRef::SetC2Speed(std::uint16_t v) const {
  WriteLe16(bytes_, sample_field::kC2Speed, v);
  // The qualified name is needed, since inside the class PeriodScale means the member that reads
  // the field.
  WriteLe32(bytes_, sample_field::kPeriodScale, prism::player::PeriodScale(v));
}

void ResetInstrumentTable() { InstrumentTable.fill(kNoRecord); }

std::uint8_t RecordSampleCount(std::span<const std::uint8_t> record) {
  const std::uint8_t count = record[instrument_field::kSampleCount];
  if (record[instrument_field::kKind] == kXmInstrument) return std::min<std::uint8_t>(count, kMaxXmSamples);
  // Any nonzero byte counts as one sample in a record that is not an XM instrument.
  return count != 0 ? 1 : 0;
}

namespace {

// The first byte of sample s of an instrument record.
std::uint32_t SampleOffset(std::span<const std::uint8_t> record, std::uint16_t sample) {
  const std::uint32_t extension = record[instrument_field::kKind] == kXmInstrument ? kInstrumentExtensionBytes : 0;
  // For an XM instrument sample 2 starts at 31 + 136 + 2 * 55 = 277.
  return kInstrumentRecordBytes + extension + kSampleRecordBytes * sample;
}

}  // namespace

std::optional<std::span<std::uint8_t>> InstrumentRecordAt(std::uint16_t instrument) {
  if (instrument >= Song.InstrumentCount || instrument >= kMaxInstruments) return std::nullopt;
  const std::uint32_t at = InstrumentTable[instrument];
  const std::span<std::uint8_t> block = InstrumentBlock.bytes();
  // The offset is compared with the size first, as the unsigned subtraction would otherwise wrap.
  if (at == kNoRecord || at > block.size() || block.size() - at < kInstrumentRecordBytes) return std::nullopt;
  // The record and everything that belongs to it, as far as the block holds.
  std::span<std::uint8_t> record = block.subspan(at);
  // The offset of the sample after the last one is the record's length; without samples there is
  // no extension either, just 31 bytes.
  const std::uint32_t whole = RecordSampleCount(record) == 0 ? kInstrumentRecordBytes
                                                              : SampleOffset(record, RecordSampleCount(record));
  if (record.size() < whole) return std::nullopt;
  return record.first(whole);
}

std::uint8_t InstrumentSampleCount(std::uint16_t instrument) {
  const auto record = InstrumentRecordAt(instrument);
  return record ? RecordSampleCount(*record) : 0;
}

std::optional<std::span<std::uint8_t, kInstrumentExtensionBytes>> InstrumentExtensionAt(std::uint16_t instrument) {
  const auto record = InstrumentRecordAt(instrument);
  if (!record || (*record)[instrument_field::kKind] != kXmInstrument || RecordSampleCount(*record) == 0) {
    return std::nullopt;
  }
  // The cut cannot run past the end, because a record with samples was already checked to its
  // whole length.
  return record->subspan(kInstrumentRecordBytes).first<kInstrumentExtensionBytes>();
}

std::optional<SampleRecordRef> SampleRecordAt(std::uint16_t instrument, std::uint16_t sample) {
  const auto record = InstrumentRecordAt(instrument);
  if (!record || sample >= RecordSampleCount(*record)) return std::nullopt;
  return SampleRecordRef(record->subspan(SampleOffset(*record, sample)).first<kSampleRecordBytes>());
}

bool SampleRecordHeard(std::uint16_t instrument, std::uint16_t sample) {
  const auto record = SampleRecordAt(instrument, sample);
  // Only the value 1 counts as muted.
  return record && record->SampleMuted() != 1;
}

}  // namespace prism::player
