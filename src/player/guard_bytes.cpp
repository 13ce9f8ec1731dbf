#include "player/guard_bytes.h"

#include "player/card_access.h"
#include "player/instrument_records.h"
#include "player/song_header.h"

namespace prism::player {

void WriteGuardBytes() {
  for (std::uint16_t instrument = 0; instrument < Song.InstrumentCount; ++instrument) {
    const std::uint8_t samples = InstrumentSampleCount(instrument);
    for (std::uint16_t s = 0; s < samples; ++s) {
      const auto sample = SampleRecordAt(instrument, s);
      // A sample without a place or without data has nothing to guard; the
      // source would lie before its first byte.
      if (!sample || !sample->HasCardPlace()) continue;
      const std::uint32_t address = sample->CardAddress();
      const std::uint32_t end = sample->PlayEnd();
      if (sample->SampleWidth() == kSixteenBit) {
        if (end < 2) continue;
        std::uint32_t source = sample->LoopKind() == kForwardLoop ? sample->LoopStart() : end - 2;
        // The loaders turn a loop off that starts at or past PlayEnd; should
        // one remain, the copy still comes from inside the sample.
        if (source > end - 2) source = end - 2;
        const std::uint8_t low = PeekCard(address + source);
        const std::uint8_t high = PeekCard(address + source + 1);
        PokeCard(address + end, low);
        PokeCard(address + end + 1, high);
      } else {
        if (end < 1) continue;
        std::uint32_t source = sample->LoopKind() != kNoLoop ? sample->LoopStart() : end - 1;
        if (source > end - 1) source = end - 1;
        PokeCard(address + end, PeekCard(address + source));
      }
    }
  }
}

}  // namespace prism::player
