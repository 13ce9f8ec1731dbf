// Loads every module file named on the command line through the player's
// LoadModule, one after the other on one machine with a card, and prints a
// line per file: the result code with its meaning, what was loaded, and
// whether the module's measured size lies within the file. Exits 1 when a
// file named .mod, .s3m or .xm does not load, or when a load reports a
// module larger than its file.
//
//   module_corpus_check [--dma] FILE...

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/machine.h"
#include "player/card_settings.h"
#include "player/instrument_records.h"
#include "player/load_module.h"
#include "player/song_header.h"

namespace {

// Codes outside 0 to 5 become "?", so an unexpected result still gets a readable row with its
// number in front.
const char* ResultText(std::uint8_t result) {
  switch (result) {
    case 0: return "loaded";
    case 1: return "cannot open";
    case 2: return "read or seek failed";
    case 3: return "not enough memory";
    case 4: return "not a MOD, S3M or XM module";
    case 5: return "XM version below 0104h";
    default: return "?";
  }
}

const char* TypeText(std::uint8_t type) {
  switch (type) {
    case prism::player::kModModule: return "MOD";
    case prism::player::kS3mModule: return "S3M";
    case prism::player::kXmModule: return "XM";
    default: return "-";
  }
}

// Only the last extension counts, compared in lower case, so "SONG.MOD" matches and "mod.song"
// does not. The cast to unsigned char is needed because std::tolower is undefined for negative
// char values.
bool NamedAsModule(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".mod" || extension == ".s3m" || extension == ".xm";
}

}  // namespace

int main(int argc, char** argv) {
  bool dma = false;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // The switch may stand anywhere among the arguments and applies to every file, since loading
    // starts only after all of them are read.
    if (argument == "--dma") {
      dma = true;
    } else {
      files.emplace_back(argument);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--dma] FILE...\n", argv[0]);
    return 2;
  }

  // The process id in the name keeps runs that go on at the same time from overwriting each
  // other's copy.
  const std::filesystem::path dos_directory =
      std::filesystem::temp_directory_path() / ("prism-module-corpus-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dos_directory);
  prism::platform::MachineSettings settings;
  settings.dos_directory = dos_directory;
  settings.console = [](std::string_view) {};
  prism::platform::BootMachine(std::move(settings));
  // The card settings are made once and hold for the whole run. The DMA channel is set even
  // without --dma, which only changes the last argument of LoadModule.
  prism::player::SetCardPort(0x220);
  prism::player::SetCardDma(1);
  prism::player::SetCardIrq(11);

  int failures = 0;
  // Fourteen tab-separated columns. Both row formats below must keep this count and order; the
  // failure row fills type to module_size with ten dashes.
  std::printf(
      "result\ttype\tchannels\torders\tpatterns\tinstruments\tsamples\tnarrowed\tunplaced\tcard_bytes\tmodule_size\t"
      "file_size\tms\tfile\n");
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    {
      // The inner scope closes the stream, so the bytes are written out before LoadModule opens
      // the copy. Truncating drops the tail of a longer previous file. The fixed name carries no
      // extension, so the loader never sees the original one.
      std::ofstream out(dos_directory / "module", std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The time covers LoadModule alone, not the reading and copying before it.
    const auto start = std::chrono::steady_clock::now();
    const std::uint8_t result = prism::player::LoadModule("module", 0, dma ? 1 : 0);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const prism::player::SongHeader& song = prism::player::Song;
    // Equal sizes pass: with a file of 1000 bytes, a ModuleSize of 1000 is accepted and 1001 is
    // too large.
    const bool too_large = result == 0 && song.ModuleSize > bytes.size();
    // A file adds at most one failure. A readme.txt that gives result 4 adds none, while a song.xm
    // with the same result adds one.
    if ((result != 0 && NamedAsModule(file)) || too_large) ++failures;
    if (result != 0) {
      std::printf("%u %s\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t%zu\t%lld\t%s\n", result, ResultText(result), bytes.size(),
                  static_cast<long long>(elapsed), file.string().c_str());
      prism::player::FreeModule();
      continue;
    }
    // Samples kept as 8-bit for want of room, and samples with no place.
    std::uint32_t samples = 0;
    std::uint32_t narrowed = 0;
    std::uint32_t unplaced = 0;
    for (std::uint16_t i = 0; i < song.InstrumentCount; ++i) {
      const std::uint8_t count = prism::player::InstrumentSampleCount(i);
      samples += count;
      for (std::uint8_t s = 0; s < count; ++s) {
        const auto sample = prism::player::SampleRecordAt(i, s);
        // A sample without a record stays in the samples total but enters neither of the other two
        // counts. One with a record can enter both.
        if (!sample) continue;
        if (sample->SampleWidth() == prism::player::kSixteenBitAsEight) ++narrowed;
        if (!sample->HasCardPlace()) ++unplaced;
      }
    }
    // Summed in 64 bits so that adding the banks cannot wrap at 32 bits.
    std::uint64_t card_bytes = 0;
    for (std::uint32_t usage : song.BankUsage) card_bytes += usage;
    // The size warning is joined to the result text, which leaves the columns aligned. Channels
    // print as stored/played.
    std::printf("%u %s%s\t%s\t%u/%u\t%u\t%u\t%u\t%u\t%u\t%u\t%llu\t%u\t%zu\t%lld\t%s\n", result, ResultText(result),
                too_large ? " (module larger than its file)" : "", TypeText(song.ModuleType), song.StoredChannelCount,
                song.PlayedChannelCount, song.SongLength, song.PatternCount, song.InstrumentCount, samples, narrowed,
                unplaced, static_cast<unsigned long long>(card_bytes), song.ModuleSize, bytes.size(),
                static_cast<long long>(elapsed), file.string().c_str());
    // Freed only after the row is printed, because song refers to the player's global Song and not
    // to a copy.
    prism::player::FreeModule();
  }
  prism::platform::ShutDownMachine();
  std::error_code error;
  // The error_code overload does not throw on a failed removal, so the exit code depends on the
  // loads alone.
  std::filesystem::remove_all(dos_directory, error);
  return failures == 0 ? 0 : 1;
}
