#pragma once
// Where each sample goes in the card's memory. The MOD and S3M loaders lay
// samples end to end from address 0; the XM loader keeps 16-bit samples
// inside one 256 KB bank (a 16-bit voice cannot address across one) and lets
// an 8-bit sample run on only into a bank that is still empty.

#include "player/instrument_records.h"

namespace prism::player {

// Sets the record's CardAddress and updates BankUsage. A sample that would
// reach past the card's 1 MB gets kNoCardPlace and leaves BankUsage as it
// was: it is not uploaded and plays silent, and the load goes on. Returns
// whether the sample got a place. With DMA upload the next sample starts on
// a multiple of 32, as the card's DMA start address needs.
bool PlaceSampleSequential(const SampleRecordRef& sample, bool dma_upload);

// The XM placement. A 16-bit sample that no bank can hold is narrowed to
// SampleWidth 2 (its length, loop start and PlayEnd halved, from bytes to
// points) and placed as 8-bit data. A sample that no bank takes gets
// kNoCardPlace. Afterwards every counter is rounded up, to 32 with DMA
// upload, else to an even number.
bool PlaceSampleInBank(const SampleRecordRef& sample, bool dma_upload);

}  // namespace prism::player
