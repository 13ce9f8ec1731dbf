#pragma once
// What the fuzz targets share: a machine booted once with a card and a DOS
// folder of its own, the shaping that steers arbitrary bytes into one
// format's loader, and one load of a module file from given bytes.
//
// Nothing is booted per input: a load stops playback, resets the card and
// replaces the whole song model, and FreeModule returns every block it took,
// so each input starts from the same player and card state. What a load
// cannot reset (machine time, the card's memory beyond the new samples)
// only moves on.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace prism::fuzzing {

// Boots the machine (card at 220h, DMA 1, IRQ 11) with a private DOS folder.
// The folder is removed at exit and when a signal (the fuzzer's timeout,
// SIGINT or SIGTERM) ends the process, so a stopped run leaves nothing in
// shared memory.
void BootFuzzMachine();

// The bytes as the MOD loader needs to see them: padded to the 1,084-byte
// header, with a valid signature at 1080 chosen by the byte found there.
std::vector<std::uint8_t> ShapeAsMod(std::span<const std::uint8_t> data);
// The bytes with the XM tag in front and, unless bit 0 of byte 16 is set,
// version 0104h, padded to the 1,084 bytes read before the format is known.
std::vector<std::uint8_t> ShapeAsXm(std::span<const std::uint8_t> data);

// The upload path an input takes, picked by its last byte: port pokes for
// one input in eight, DMA otherwise. Pokes cost six emulated port writes a
// sample byte, so taking them for half the inputs (as the loaders' own code
// is the same either way) held the targets to half their speed; one in
// eight still runs the poke loop thousands of times a second.
bool UploadsByDma(std::span<const std::uint8_t> data);

// Writes the bytes as a DOS file and loads it as a module (DMA upload when
// use_dma is set). Returns the LoadResult; the song stays loaded.
std::uint8_t Load(std::span<const std::uint8_t> bytes, bool use_dma);
// Load, then FreeModule.
std::uint8_t LoadAndFree(std::span<const std::uint8_t> bytes, bool use_dma);

}  // namespace prism::fuzzing
