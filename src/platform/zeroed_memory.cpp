#include "platform/zeroed_memory.h"

#include <cstdlib>
#include <new>

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace prism::platform {

#if defined(__EMSCRIPTEN__)
// The page's memory is one growing array, zero where it is new: calloc
// is what there is.
void* AllocateZeroedPages(std::size_t bytes) {
  void* block = std::calloc(bytes, 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void ZeroedPages::operator()(void* block) const { std::free(block); }
#else
void* AllocateZeroedPages(std::size_t bytes) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void ZeroedPages::operator()(void* block) const {
  if (block != nullptr) ::munmap(block, bytes);
}
#endif

}  // namespace prism::platform
