/*
 * Describes the loaded module as text or JSON. PrintModuleInfo first gathers the facts that need
 * the host file, then hands them to one of two printers, which read everything else straight from
 * the player's records. A module must therefore be loaded during the call, and the file must still
 * be readable for the tracker and size. Both printers share the helpers that name values, clean
 * record text and work out sample sizes.
 */
#include "apps/prismplay/module_info.h"

#include <cmath>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>
#include <filesystem>

#include "apps/prismplay/tracker_name.h"
#include "player/instrument_records.h"
#include "player/player.h"
#include "player/song_header.h"

namespace prism::prismplay {

namespace {

// Loop kinds are two bits, so 3 has both set; it falls to the default along with any larger value.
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

// Written to follow "the song" in the text output; the JSON uses the same words as its ending
// value.
const char* EndingName(SongEnding ending) {
  switch (ending) {
    case SongEnding::kLooped: return "loops";
    case SongEnding::kStopped: return "stops";
    case SongEnding::kCapped: return "does not end";
  }
  // Reached only by a value outside the enumeration; the switch itself names no default.
  return "";
}

// Record names are fixed-size and may lack their terminator.
std::string Name(const std::uint8_t* bytes, std::size_t size) {
  std::string name;
  for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) {
    const char c = static_cast<char>(bytes[i]);
    // Dots stand in for bytes outside printable ASCII, so the text keeps its column widths and
    // carries no control codes.
    name += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? c : '.';
  }
  return name;
}

// A sample's data as it was loaded into the card: the record's length
// counts bytes, which for 16-bit data are two to a point.
struct SampleSize {
  std::uint32_t bytes;
  std::uint32_t points;
};

// Only width 1 has two bytes to a point: a length of 1000 is then 500 points. Samples reduced to 8
// bits, like plain 8-bit ones, have as many points as bytes.
SampleSize SizeOf(std::uint16_t instrument, std::uint16_t sample) {
  const std::uint32_t length = player::GetSampleField(instrument, sample, player::SampleField::kLength);
  const bool sixteen_bit = player::GetSampleField(instrument, sample, player::SampleField::kSampleWidth) == 1;
  return {length, sixteen_bit ? length / 2 : length};
}

std::uint64_t AllSampleBytes() {
  // Summed in 64 bits, as many 32-bit lengths together could exceed 32 bits.
  std::uint64_t total = 0;
  for (std::uint16_t instrument = 0; instrument < player::GetInstrumentCount(); ++instrument) {
    for (std::uint16_t sample = 0; sample < player::GetInstrumentSampleCount(instrument); ++sample) {
      total += SizeOf(instrument, sample).bytes;
    }
  }
  return total;
}

std::string Json(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      // The cast matters where char is signed: a byte of 0xC3 would be negative there and be taken
      // for a control character.
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Returns what could be read, up to 1,084 bytes, the same count CheckModuleFile reads. A shorter
// file gives a shorter vector and one that cannot be opened an empty one, with no error reported.
std::vector<std::uint8_t> ReadHeader(const std::string& file) {
  std::vector<std::uint8_t> header(1'084);
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
  // gcount still holds the number of bytes read when the read stopped early, so the zero filling
  // past it is cut off.
  header.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return header;
}

}  // namespace

std::string ModuleTitle() {
  // The title field is 28 bytes and may be padded with spaces, which are stripped from the end
  // only.
  std::string title = Name(reinterpret_cast<const std::uint8_t*>(player::GetSongTitle()), 28);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

std::string ModuleTracker(const std::string& file) { return TrackerName(ReadHeader(file), player::GetModuleType()); }

namespace {

// Fetched once per report, so that text and JSON work from the same values.
struct Facts {
  std::string title;
  std::string tracker;
  std::uintmax_t file_bytes;
};

Facts FactsOf(const std::string& file) {
  using namespace player;
  // Passing an error code keeps file_size from throwing; a size that cannot be read is reported as
  // 0.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  return {ModuleTitle(), ModuleTracker(file), error ? 0 : size};
}

void PrintText(std::FILE* out, const Facts& facts, const SongMeasure* measure) {
  using namespace player;
  std::fprintf(out, "Title:        %s\n", facts.title.c_str());
  std::fprintf(out, "Type:         %s\n", ModuleTypeName(GetModuleType()));
  std::fprintf(out, "Tracker:      %s\n", facts.tracker.c_str());
  // Without a measure the length line is left out altogether.
  if (measure != nullptr) {
    std::fprintf(out, "Length:       %s (%.3f s; the song %s)\n", FormatSeconds(measure->seconds).c_str(),
                 measure->seconds, EndingName(measure->ending));
  }
  std::fprintf(out, "File size:    %ju bytes\n", facts.file_bytes);
  std::fprintf(out, "Channels:     %u stored, %u played\n", GetStoredChannelCount(), GetChannelCount());
  std::fprintf(out, "Orders:       %u (restart at %u):", GetSongLength(), GetRestartOrder());
  // Stops at 256 entries whatever the song length says, to bound the reads from the order list.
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
      // Short form for the many fields of one sample; it captures the loop counters by reference
      // and is used only within this turn.
      auto field = [&](SampleField f) { return GetSampleField(instrument, sample, f); };
      const SampleSize size = SizeOf(instrument, sample);
      // The sample number is printed from 0, unlike the instrument number above, which starts at
      // 1.
      std::fprintf(out,
                   "       %2u %-22s %u bytes (%u points), loop %s from %u, play end %u, %s, volume %u, C2 %u Hz, "
                   "pan %u\n",
                   sample, Name(GetSample(instrument, sample), sample_field::kNameBytes).c_str(), size.bytes,
                   size.points, LoopName(field(SampleField::kLoopKind)),
                   field(SampleField::kLoopStart), field(SampleField::kPlayEnd),
                   WidthName(field(SampleField::kSampleWidth)), field(SampleField::kDefaultVolume),
                   field(SampleField::kC2Speed), field(SampleField::kDefaultPan));
    }
  }
  std::fprintf(out, "Bytes:        patterns %u, instruments %u, samples %ju, card memory %u, module %u\n",
               GetPatternBytes(), GetInstrumentBytes(), static_cast<std::uintmax_t>(AllSampleBytes()),
               GetCardBytesUsed(), GetModuleSize());
}

// Writes one whole object by hand, so every free text must go through Json; the type, ending, loop
// and width names are fixed words and need no escaping.
void PrintJson(std::FILE* out, const std::string& file, const Facts& facts, const SongMeasure* measure) {
  using namespace player;
  std::fprintf(out, "{\n  \"file\": %s,\n  \"title\": %s,\n  \"type\": \"%s\",\n  \"tracker\": %s,\n",
               Json(file).c_str(), Json(facts.title).c_str(), ModuleTypeName(GetModuleType()),
               Json(facts.tracker).c_str());
  // An unknown length drops both keys rather than writing null, so a reader must expect them to be
  // absent.
  if (measure != nullptr) {
    std::fprintf(out, "  \"length_seconds\": %.3f,\n  \"ending\": \"%s\",\n", measure->seconds,
                 EndingName(measure->ending));
  }
  std::fprintf(out, "  \"file_bytes\": %ju,\n  \"stored_channels\": %u,\n  \"channels\": %u,\n", facts.file_bytes,
               GetStoredChannelCount(), GetChannelCount());
  std::fprintf(out, "  \"restart_order\": %u,\n  \"orders\": [", GetRestartOrder());
  for (std::uint16_t order = 0; order < GetSongLength() && order < 256; ++order) {
    // The separator goes before each entry but the first, which leaves no trailing comma, and an
    // empty list still gives valid brackets.
    std::fprintf(out, "%s%u", order == 0 ? "" : ", ", player::Song.OrderList[order]);
  }
  std::fprintf(out, "],\n  \"patterns\": %u,\n  \"instruments\": [", GetPatternCount());
  for (std::uint16_t instrument = 0; instrument < GetInstrumentCount(); ++instrument) {
    // Opens the instrument's object and its sample array; both are closed after the sample loop,
    // even when there are no samples.
    std::fprintf(out, "%s\n    {\"name\": %s, \"samples\": [", instrument == 0 ? "" : ",",
                 Json(Name(GetInstrument(instrument), instrument_field::kNameBytes)).c_str());
    const std::uint8_t samples = GetInstrumentSampleCount(instrument);
    for (std::uint16_t sample = 0; sample < samples; ++sample) {
      auto field = [&](SampleField f) { return GetSampleField(instrument, sample, f); };
      const SampleSize size = SizeOf(instrument, sample);
      std::fprintf(out,
                   "%s{\"name\": %s, \"bytes\": %u, \"points\": %u, \"loop\": \"%s\", \"loop_start\": %u, \"play_end\": %u, "
                   "\"width\": \"%s\", \"volume\": %u, \"c2_hz\": %u, \"pan\": %u}",
                   sample == 0 ? "" : ", ", Json(Name(GetSample(instrument, sample), sample_field::kNameBytes)).c_str(),
                   size.bytes, size.points, LoopName(field(SampleField::kLoopKind)),
                   field(SampleField::kLoopStart), field(SampleField::kPlayEnd),
                   WidthName(field(SampleField::kSampleWidth)), field(SampleField::kDefaultVolume),
                   field(SampleField::kC2Speed), field(SampleField::kDefaultPan));
    }
    std::fprintf(out, "]}");
  }
  std::fprintf(out,
               "\n  ],\n  \"bytes\": {\"patterns\": %u, \"instruments\": %u, \"samples\": %ju, \"card_memory\": %u, "
               "\"module\": %u}\n}\n",
               GetPatternBytes(), GetInstrumentBytes(), static_cast<std::uintmax_t>(AllSampleBytes()),
               GetCardBytesUsed(), GetModuleSize());
}

}  // namespace

const char* ModuleTypeName(std::uint8_t type) {
  switch (type) {
    case 1: return "MOD";
    case 2: return "S3M";
    case 3: return "XM";
    default: return "none";
  }
}

std::string FormatSeconds(double seconds) {
  // Rounds to whole tenths before splitting, so carries come out right: 59.96 s is 600 tenths and
  // shows as 1:00.0, never 0:60.0. 125.3 s is 1253 tenths and shows as 2:05.3. Negative times show
  // as 0:00.0.
  const long tenths = std::lround(std::max(seconds, 0.0) * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return text;
}

void PrintModuleInfo(std::FILE* out, const std::string& file, const SongMeasure* measure, bool json) {
  const Facts facts = FactsOf(file);
  if (json) {
    PrintJson(out, file, facts, measure);
  } else {
    PrintText(out, facts, measure);
  }
}

}  // namespace prism::prismplay
