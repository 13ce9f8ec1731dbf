#include "player/sample_placement.h"

#include <cstdint>

#include "player/song_header.h"
#include "player/song_limits.h"

namespace prism::player {

namespace {

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step) { return (value + step - 1) / step * step; }

void RoundCounters(bool dma_upload) {
  const std::uint64_t step = dma_upload ? 32 : 2;
  // A full bank (262,144) is a multiple of both steps, so no counter can
  // pass it here.
  for (std::uint32_t& usage : Song.BankUsage) usage = static_cast<std::uint32_t>(RoundUp(usage, step));
}

bool PlaceInOneBank(const SampleRecordRef& sample, std::uint64_t need) {
  for (std::uint32_t bank = 0; bank < kCardBanks; ++bank) {
    if (kCardBankBytes - Song.BankUsage[bank] >= need) {
      sample.SetCardAddress(bank * kCardBankBytes + Song.BankUsage[bank]);
      Song.BankUsage[bank] += static_cast<std::uint32_t>(need);
      return true;
    }
  }
  return false;
}

bool PlaceEightBit(const SampleRecordRef& sample) {
  const std::uint64_t need = std::uint64_t{sample.PlayEnd()} + 1;
  for (std::uint32_t bank = 0; bank < kCardBanks; ++bank) {
    const std::uint64_t room = kCardBankBytes - Song.BankUsage[bank];
    if (room >= need) {
      sample.SetCardAddress(bank * kCardBankBytes + Song.BankUsage[bank]);
      Song.BankUsage[bank] += static_cast<std::uint32_t>(need);
      return true;
    }
    // Running on into the next bank is allowed only while that bank is
    // empty, and only as far as that one bank reaches: a longer sample would
    // land on whatever the bank after it holds.
    if (bank + 1 < kCardBanks && Song.BankUsage[bank + 1] == 0 && need - room <= kCardBankBytes) {
      sample.SetCardAddress(bank * kCardBankBytes + Song.BankUsage[bank]);
      Song.BankUsage[bank + 1] = static_cast<std::uint32_t>(need - room);
      Song.BankUsage[bank] = kCardBankBytes;
      return true;
    }
  }
  return false;
}

}  // namespace

bool PlaceSampleSequential(const SampleRecordRef& sample, bool dma_upload) {
  std::uint64_t start = 0;
  for (std::uint32_t usage : Song.BankUsage) start += usage;
  // The sample and its guard byte; 64-bit, so that no length can wrap.
  std::uint64_t next = start + sample.PlayEnd() + 1;
  if (dma_upload) next = RoundUp(next, 32);
  if (next > kCardMemoryBytes) {
    sample.SetCardAddress(kNoCardPlace);
    return false;
  }
  sample.SetCardAddress(static_cast<std::uint32_t>(start));
  const std::uint64_t full_banks = next / kCardBankBytes;
  for (std::uint32_t bank = 0; bank < kCardBanks; ++bank) {
    if (bank < full_banks) {
      Song.BankUsage[bank] = kCardBankBytes;
    } else if (bank == full_banks) {
      Song.BankUsage[bank] = static_cast<std::uint32_t>(next % kCardBankBytes);
    }
  }
  return true;
}

bool PlaceSampleInBank(const SampleRecordRef& sample, bool dma_upload) {
  bool placed = false;
  if (sample.SampleWidth() == kSixteenBit) {
    placed = PlaceInOneBank(sample, std::uint64_t{sample.PlayEnd()} + 2);
    if (!placed) {
      // No bank has room for the 16-bit data: keep it as 8-bit points.
      sample.SetSampleWidth(kSixteenBitAsEight);
      sample.SetLength(sample.Length() >> 1);
      sample.SetLoopStart(sample.LoopStart() >> 1);
      sample.SetPlayEnd(sample.PlayEnd() >> 1);
    }
  }
  if (!placed && sample.SampleWidth() != kSixteenBit) placed = PlaceEightBit(sample);
  if (!placed) sample.SetCardAddress(kNoCardPlace);
  RoundCounters(dma_upload);
  return placed;
}

}  // namespace prism::player
