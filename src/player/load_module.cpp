#include "player/load_module.h"

#include "player/format_detection.h"
#include "player/format_loaders.h"
#include "player/guard_bytes.h"
#include "player/instrument_records.h"
#include "player/module_file.h"
#include "player/sample_upload.h"
#include "player/scratch_buffer.h"
#include "player/card_settings.h"
#include "player/song_header.h"
#include "player/song_memory.h"

namespace prism::player {

namespace {

PlaybackStopper playback_stopper = nullptr;

void StopPlaybackIfRunning() {
  if (playback_stopper != nullptr) playback_stopper();
}

void ReleaseSongBlocks() {
  InstrumentBlock.Release();
  PatternBlock.Release();
  // Their references mean nothing any more; null ones read as "no data".
  ResetInstrumentTable();
  PatternTable.fill(kNoPatternData);
}

}  // namespace

void SetPlaybackStopper(PlaybackStopper stopper) { playback_stopper = stopper; }

std::uint8_t LoadModule(std::string_view file_name, std::uint32_t file_offset, std::uint8_t use_dma_upload) {
  LoadSession session;
  if (!session.file.Open(file_name, file_offset)) return kCannotOpen;

  // A load writes the whole song model, so a song still playing is stopped
  // first rather than have its rows changed under the tick interrupt.
  StopPlaybackIfRunning();
  ReleaseSongBlocks();
  // No pattern of this file may reach data of an earlier load: every entry
  // starts null, 64 rows, and the order list empty.
  ResetPatternModel();

  session.dma_upload = use_dma_upload != 0 && CardPresent() && CardDma() != 0 && CardDmaUsable();
  SetUploadByDma(session.dma_upload);

  if (!ScratchBuffer.Take()) session.Fail(kOutOfMemory);
  if (session.Seek(0)) {
    // Wraps in 32 bits: the loaders add the file position reached at their
    // end, which leaves the module's own size.
    Song.ModuleSize = 0u - file_offset;
  }
  // A short read is no failure yet: a valid S3M or XM can be shorter than
  // the 1,084 bytes asked for. Its loader reads its own fields again or
  // checks them against header_bytes, so a cut header still gives 2.
  if (session.ok()) {
    const std::optional<std::size_t> got = session.file.ReadAvailable(session.HeaderBuffer);
    if (!got) session.Fail(kReadFailed);
    session.header_bytes = got.value_or(0);
  }

  const DetectedFormat format =
      DetectModuleFormat(std::span<const std::uint8_t>(session.HeaderBuffer).first(session.header_bytes));
  if (format.module_type != kNoModule) {
    Song.ModuleType = format.module_type;
    if (format.module_type == kModModule) Song.StoredChannelCount = format.channels;
  }
  const FormatLoader loader = FormatLoaderFor(format.module_type);
  if (loader == nullptr) {
    // A file too short to hold a MOD signature is short (2), not unknown (4):
    // a 500-byte file that is neither S3M nor XM gives 2, as it always did.
    session.Fail(session.header_bytes < kHeaderBufferBytes ? kReadFailed : kUnknownFormat);
  } else if (session.ok()) {
    loader(session);
  }

  if (!session.ok()) {
    Song.ModuleSize = 0;
    ReleaseSongBlocks();
  }
  session.file.Close();
  if (session.ok()) WriteGuardBytes();
  ScratchBuffer.Release();
  return session.result;
}

void FreeModule() {
  StopPlaybackIfRunning();
  ReleaseSongBlocks();
}

}  // namespace prism::player
