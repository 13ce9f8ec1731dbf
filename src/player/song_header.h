#pragma once
// The module's global fields, the order list, the pattern table and the
// per-channel sides: the part of the song model that is not packed rows or
// instrument records. One module is loaded at a time, so there is one of
// each, written by the loaders and read by playback and the queries.

#include <array>
#include <cstdint>

#include "player/song_limits.h"

namespace prism::player {

enum ModuleKind : std::uint8_t {
  kNoModule = 0,
  kModModule = 1,
  kS3mModule = 2,
  kXmModule = 3,
};

inline constexpr std::uint16_t kSongTitleBytes = 28;

struct SongHeader {
  std::uint8_t ModuleType = kNoModule;
  // 28 title bytes and the terminating zero.
  std::array<char, kSongTitleBytes + 1> SongTitle{};
  std::uint16_t StoredChannelCount = 0;
  std::uint16_t PlayedChannelCount = 0;
  std::uint16_t SongLength = 0;
  std::uint16_t RestartOrder = 0;
  std::array<std::uint8_t, kMaxOrders> OrderList{};
  std::uint16_t PatternCount = 0;
  std::uint16_t FilePatternCount = 0;
  std::uint16_t InstrumentCount = 0;
  std::uint8_t InitialGlobalVolume = 64;
  std::uint8_t InitialSpeed = 6;
  std::uint8_t InitialTempo = 125;
  std::uint8_t PanningEnabled = 1;
  std::uint8_t FastVolumeSlides = 0;
  std::uint8_t LinearFrequencies = 0;
  std::uint8_t PortamentoKeepsSample = 0;
  std::uint8_t S3mTempoRule = 0;
  std::uint8_t OffsetPastEndStops = 0;
  std::uint32_t MinPeriod = 4;
  std::uint32_t MaxPeriod = 27'392;
  std::uint32_t PatternBytes = 0;
  std::uint32_t InstrumentBytes = 0;
  std::array<std::uint32_t, kCardBanks> BankUsage{};
  std::uint32_t ModuleSize = 0;
};

inline constexpr std::uint32_t kAmigaMinPeriod = 453;
inline constexpr std::uint32_t kAmigaMaxPeriod = 3'424;
inline constexpr std::uint32_t kWideMinPeriod = 4;
inline constexpr std::uint32_t kWideMaxPeriod = 27'392;  // 6B00h

extern SongHeader Song;

// Offset of a pattern's first packed row in the PatternBlock; kNoPatternData
// for a pattern that has no stored rows (it reads as empty rows).
inline constexpr std::uint32_t kNoPatternData = 0xFFFF'FFFFu;
extern std::array<std::uint32_t, kMaxPatterns> PatternTable;
// Rows of each pattern minus 1.
extern std::array<std::uint8_t, kMaxPatterns> PatternLastRow;

// Pan side per stored channel: 0 left, 1 centre, 2 right, or 20h + n for an
// explicit pan n (0..15).
enum ChannelSideSetting : std::uint8_t {
  kSideLeft = 0,
  kSideCentre = 1,
  kSideRight = 2,
  kSideExplicitPan = 0x20,
};
extern std::array<std::uint8_t, kMaxChannels> ChannelSide;

// What every load starts from, whatever the format: no pattern refers to
// data of an earlier load, every pattern has 64 rows, the order list is
// empty and no pattern bytes are counted.
void ResetPatternModel();

}  // namespace prism::player
