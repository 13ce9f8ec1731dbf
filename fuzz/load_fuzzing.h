#pragma once
// What the format fuzz targets share: a machine booted once with a card and
// a DOS folder of its own, and one load of a module file from given bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prism::fuzzing {

// Boots the machine (card at 220h, DMA 1, IRQ 11) with a private DOS folder
// that is removed at exit.
void BootFuzzMachine();

// Writes the bytes as a DOS file, loads it as a module (DMA upload when
// use_dma is set) and frees it again. Returns the LoadResult.
std::uint8_t LoadAndFree(const std::vector<std::uint8_t>& bytes, bool use_dma);

}  // namespace prism::fuzzing
