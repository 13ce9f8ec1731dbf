#pragma once
// The instrument store: InstrumentTable and the byte records in the
// InstrumentBlock. The layouts are part of the player's interface (a program
// may be handed a reference to a record), so the records are kept as bytes
// and read and written through the small views below, little-endian as the
// original's memory was.
//
//   InstrumentRecord (31 bytes)
//     0  28  name, zero-filled        28  1  0
//     29  1  kind: 0 single sample, 1 XM instrument
//     30  1  kind 0: 1 when a SampleRecord follows; kind 1: sample count 0..16
//   then, kind 1 with samples: InstrumentExtension (136 bytes), then the
//   SampleRecords (55 bytes each), one after the other.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "player/song_limits.h"

namespace prism::player {

inline constexpr std::uint32_t kInstrumentRecordBytes = 31;
inline constexpr std::uint32_t kInstrumentExtensionBytes = 136;
inline constexpr std::uint32_t kSampleRecordBytes = 55;

namespace instrument_field {
inline constexpr std::uint32_t kName = 0;
inline constexpr std::uint32_t kNameBytes = 28;
inline constexpr std::uint32_t kZero = 28;
inline constexpr std::uint32_t kKind = 29;
inline constexpr std::uint32_t kSampleCount = 30;
}  // namespace instrument_field

inline constexpr std::uint8_t kSingleSampleInstrument = 0;
inline constexpr std::uint8_t kXmInstrument = 1;

namespace extension_field {
inline constexpr std::uint32_t kKeyMap = 0;  // 48 bytes, two notes per byte
inline constexpr std::uint32_t kKeyMapBytes = 48;
inline constexpr std::uint32_t kVolumeEnvelopeType = 48;
inline constexpr std::uint32_t kVolumeEnvelopePoints = 49;
inline constexpr std::uint32_t kVolumeEnvelopeX = 50;  // 12 x 16 bits
inline constexpr std::uint32_t kVolumeEnvelopeY = 74;  // 12 x 8 bits
inline constexpr std::uint32_t kVolumeSustainPoint = 86;
inline constexpr std::uint32_t kVolumeLoopStart = 87;
inline constexpr std::uint32_t kVolumeLoopEnd = 88;
inline constexpr std::uint32_t kPanEnvelopeType = 89;
inline constexpr std::uint32_t kPanEnvelopePoints = 90;
inline constexpr std::uint32_t kPanEnvelopeX = 91;   // 12 x 16 bits
inline constexpr std::uint32_t kPanEnvelopeY = 115;  // 12 x 8 bits
inline constexpr std::uint32_t kPanSustainPoint = 127;
inline constexpr std::uint32_t kPanLoopStart = 128;
inline constexpr std::uint32_t kPanLoopEnd = 129;
inline constexpr std::uint32_t kVibratoType = 130;
inline constexpr std::uint32_t kVibratoSweep = 131;
inline constexpr std::uint32_t kVibratoDepth = 132;
inline constexpr std::uint32_t kVibratoRate = 133;
inline constexpr std::uint32_t kVolumeFadeOut = 134;  // 16 bits
inline constexpr std::uint32_t kEnvelopePoints = 12;
}  // namespace extension_field

namespace sample_field {
inline constexpr std::uint32_t kName = 0;  // 22 bytes (XM)
inline constexpr std::uint32_t kNameBytes = 22;
inline constexpr std::uint32_t kZero = 22;
inline constexpr std::uint32_t kCardAddress = 23;  // 32 bits
inline constexpr std::uint32_t kPlayEnd = 27;      // 32 bits
inline constexpr std::uint32_t kLength = 31;       // 32 bits
inline constexpr std::uint32_t kLoopStart = 35;    // 32 bits
inline constexpr std::uint32_t kReserved = 39;     // 4 bytes, never written
inline constexpr std::uint32_t kDefaultVolume = 43;
inline constexpr std::uint32_t kC2Speed = 44;     // 16 bits
inline constexpr std::uint32_t kPeriodScale = 46;  // 32 bits
inline constexpr std::uint32_t kLoopKind = 50;
inline constexpr std::uint32_t kSampleWidth = 51;
inline constexpr std::uint32_t kSampleMuted = 52;
inline constexpr std::uint32_t kDefaultPan = 53;
inline constexpr std::uint32_t kRelativeNote = 54;
}  // namespace sample_field

enum LoopKindValue : std::uint8_t { kNoLoop = 0, kForwardLoop = 1, kPingPongLoop = 2 };
enum SampleWidthValue : std::uint8_t { kEightBit = 0, kSixteenBit = 1, kSixteenBitAsEight = 2 };

// A CardAddress that names no place in the card's memory: the sample was
// not uploaded (it did not fit) and must play silent.
inline constexpr std::uint32_t kNoCardPlace = 0xFFFF'FFFFu;

std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::uint32_t at);
std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::uint32_t at);
void WriteLe16(std::span<std::uint8_t> bytes, std::uint32_t at, std::uint16_t value);
void WriteLe32(std::span<std::uint8_t> bytes, std::uint32_t at, std::uint32_t value);

// A SampleRecord in place.
class SampleRecordRef {
 public:
  explicit SampleRecordRef(std::span<std::uint8_t, kSampleRecordBytes> bytes) : bytes_(bytes) {}

  std::span<std::uint8_t, kSampleRecordBytes> bytes() const { return bytes_; }

  std::uint32_t CardAddress() const { return ReadLe32(bytes_, sample_field::kCardAddress); }
  std::uint32_t PlayEnd() const { return ReadLe32(bytes_, sample_field::kPlayEnd); }
  std::uint32_t Length() const { return ReadLe32(bytes_, sample_field::kLength); }
  std::uint32_t LoopStart() const { return ReadLe32(bytes_, sample_field::kLoopStart); }
  std::uint8_t DefaultVolume() const { return bytes_[sample_field::kDefaultVolume]; }
  std::uint16_t C2Speed() const { return ReadLe16(bytes_, sample_field::kC2Speed); }
  std::uint32_t PeriodScale() const { return ReadLe32(bytes_, sample_field::kPeriodScale); }
  std::uint8_t LoopKind() const { return bytes_[sample_field::kLoopKind]; }
  std::uint8_t SampleWidth() const { return bytes_[sample_field::kSampleWidth]; }
  std::uint8_t SampleMuted() const { return bytes_[sample_field::kSampleMuted]; }
  std::uint8_t DefaultPan() const { return bytes_[sample_field::kDefaultPan]; }
  std::uint8_t RelativeNote() const { return bytes_[sample_field::kRelativeNote]; }
  bool HasCardPlace() const { return CardAddress() != kNoCardPlace; }
  // Guard bytes behind the data: one for 8-bit data, two for 16-bit.
  std::uint32_t GuardBytes() const { return SampleWidth() == kSixteenBit ? 2 : 1; }

  void SetCardAddress(std::uint32_t v) const { WriteLe32(bytes_, sample_field::kCardAddress, v); }
  void SetPlayEnd(std::uint32_t v) const { WriteLe32(bytes_, sample_field::kPlayEnd, v); }
  void SetLength(std::uint32_t v) const { WriteLe32(bytes_, sample_field::kLength, v); }
  void SetLoopStart(std::uint32_t v) const { WriteLe32(bytes_, sample_field::kLoopStart, v); }
  void SetDefaultVolume(std::uint8_t v) const { bytes_[sample_field::kDefaultVolume] = v; }
  // Also sets PeriodScale, which follows from it.
  void SetC2Speed(std::uint16_t v) const;
  void SetLoopKind(std::uint8_t v) const { bytes_[sample_field::kLoopKind] = v; }
  void SetSampleWidth(std::uint8_t v) const { bytes_[sample_field::kSampleWidth] = v; }
  void SetSampleMuted(std::uint8_t v) const { bytes_[sample_field::kSampleMuted] = v; }
  void SetDefaultPan(std::uint8_t v) const { bytes_[sample_field::kDefaultPan] = v; }
  void SetRelativeNote(std::uint8_t v) const { bytes_[sample_field::kRelativeNote] = v; }

 private:
  std::span<std::uint8_t, kSampleRecordBytes> bytes_;
};

// Offset of each instrument's record in the InstrumentBlock; kNoRecord for
// none. InstrumentCount entries are valid.
inline constexpr std::uint32_t kNoRecord = 0xFFFF'FFFFu;
extern std::array<std::uint32_t, kMaxInstruments> InstrumentTable;

void ResetInstrumentTable();

// Samples of an instrument record, bounded by what the model allows.
std::uint8_t RecordSampleCount(std::span<const std::uint8_t> record);

// Record readers. Each checks the instrument number against InstrumentCount,
// the sample number against the record's sample count, and the record's
// bytes against the block, and answers nothing otherwise.
std::optional<std::span<std::uint8_t>> InstrumentRecordAt(std::uint16_t instrument);
std::uint8_t InstrumentSampleCount(std::uint16_t instrument);
std::optional<std::span<std::uint8_t, kInstrumentExtensionBytes>> InstrumentExtensionAt(std::uint16_t instrument);
std::optional<SampleRecordRef> SampleRecordAt(std::uint16_t instrument, std::uint16_t sample);
// There is such a sample record and it is not muted: what every pass B asks
// of every channel, answered in a register rather than through a record
// handed back in memory.
bool SampleRecordHeard(std::uint16_t instrument, std::uint16_t sample);

}  // namespace prism::player
