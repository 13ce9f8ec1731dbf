#include "apps/prismplay/module_info.h"

#include <string>

#include "player/instrument_records.h"
#include "player/player.h"
#include "player/song_header.h"

namespace prism::prismplay {

namespace {

const char* TypeName(std::uint8_t type) {
  switch (type) {
    case 1: return "MOD";
    case 2: return "S3M";
    case 3: return "XM";
    default: return "none";
  }
}

const char* LoopName(std::uint32_t kind) {
  switch (kind) {
    case 0: return "none";
    case 1: return "forward";
    case 2: return "ping-pong";
    default: return "ping-pong (both bits)";
  }
}

const char* WidthName(std::uint32_t width) {
  switch (width) {
    case 0: return "8-bit";
    case 1: return "16-bit";
    default: return "16-bit kept as 8-bit";
  }
}

// Record names are fixed-size and may lack their terminator.
std::string Name(const std::uint8_t* bytes, std::size_t size) {
  std::string name;
  for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) {
    const char c = static_cast<char>(bytes[i]);
    name += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? c : '.';
  }
  return name;
}

}  // namespace

void PrintModuleInfo(std::FILE* out) {
  using namespace player;
  std::fprintf(out, "Title:        %s\n", Name(reinterpret_cast<const std::uint8_t*>(GetSongTitle()), 28).c_str());
  std::fprintf(out, "Type:         %s\n", TypeName(GetModuleType()));
  std::fprintf(out, "Channels:     %u stored, %u played\n", GetStoredChannelCount(), GetChannelCount());
  std::fprintf(out, "Orders:       %u (restart at %u):", GetSongLength(), GetRestartOrder());
  for (std::uint16_t order = 0; order < GetSongLength() && order < 256; ++order) {
    std::fprintf(out, " %u", player::Song.OrderList[order]);
  }
  std::fprintf(out, "\nPatterns:     %u\n", GetPatternCount());
  std::fprintf(out, "Instruments:  %u\n", GetInstrumentCount());
  for (std::uint16_t instrument = 0; instrument < GetInstrumentCount(); ++instrument) {
    const std::uint8_t samples = GetInstrumentSampleCount(instrument);
    std::fprintf(out, "  %3u  %-28s  %u sample%s\n", instrument + 1,
                 Name(GetInstrument(instrument), instrument_field::kNameBytes).c_str(), samples,
                 samples == 1 ? "" : "s");
    for (std::uint16_t sample = 0; sample < samples; ++sample) {
      auto field = [&](SampleField f) { return GetSampleField(instrument, sample, f); };
      std::fprintf(out,
                   "       %2u %-22s length %u, loop %s from %u, play end %u, %s, volume %u, C2 %u Hz, pan %u\n",
                   sample, Name(GetSample(instrument, sample), sample_field::kNameBytes).c_str(),
                   field(SampleField::kLength), LoopName(field(SampleField::kLoopKind)),
                   field(SampleField::kLoopStart), field(SampleField::kPlayEnd),
                   WidthName(field(SampleField::kSampleWidth)), field(SampleField::kDefaultVolume),
                   field(SampleField::kC2Speed), field(SampleField::kDefaultPan));
    }
  }
  std::fprintf(out, "Bytes:        patterns %u, instruments %u, card memory %u, module %u\n", GetPatternBytes(),
               GetInstrumentBytes(), GetCardBytesUsed(), GetModuleSize());
}

}  // namespace prism::prismplay
