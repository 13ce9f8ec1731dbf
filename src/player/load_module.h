#pragma once
// Loading and freeing a module: open the file, read its first 1,084 bytes,
// recognise MOD, S3M or XM, run that format's loader, then either finish
// the load (guard bytes in card memory) or undo it (blocks returned).

#include <cstdint>
#include <string_view>

namespace prism::player {

// Loads the module that starts file_offset bytes into the named file.
// use_dma_upload 1 asks for DMA upload; it is taken as 0 unless the DMA
// channel setting names a channel the card can use. Returns a LoadResult:
// 0 loaded, 1 cannot open, 2 read or seek failure, 3 not enough memory
// (SongDataLimit), 4 not a module, 5 XM version too old.
std::uint8_t LoadModule(std::string_view file_name, std::uint32_t file_offset, std::uint8_t use_dma_upload);

// Stops playback, then returns the pattern and instrument blocks when they
// are held. Safe to call at any time, also twice.
void FreeModule();

// Playback registers how to stop itself, so that freeing (or replacing) the
// song never pulls it from under the tick interrupt. Nothing until it does.
using PlaybackStopper = void (*)();
void SetPlaybackStopper(PlaybackStopper stopper);

}  // namespace prism::player
