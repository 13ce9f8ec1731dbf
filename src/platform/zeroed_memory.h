#pragma once
// Emulated memory that starts as zero bytes. The blocks come straight from
// the system as fresh pages, zero already: a megabyte that a run never
// touches then costs it neither time nor memory, where clearing it first
// would fault in every page of it. prismplay boots a machine to measure a
// song and another to play it, so this is paid per song. (calloc would
// clear it anyway once the allocator has raised its threshold for
// mapping blocks, which it does when the first machine's are freed.)

#include <cstddef>
#include <memory>
#include <type_traits>

namespace prism::platform {

class ZeroedPages {
 public:
  void operator()(void* block) const;
  std::size_t bytes = 0;
};

// bytes of zero-filled memory; throws std::bad_alloc when there is none.
void* AllocateZeroedPages(std::size_t bytes);

template <typename T>
using ZeroedArray = std::unique_ptr<T[], ZeroedPages>;

// count zero-filled elements of a type for which all-zero bytes is the
// zero value (integers, and null pointers on every target of this program).
template <typename T>
ZeroedArray<T> MakeZeroedArray(std::size_t count) {
  static_assert(std::is_trivially_default_constructible_v<T>);
  const std::size_t bytes = count * sizeof(T);
  return ZeroedArray<T>(static_cast<T*>(AllocateZeroedPages(bytes)), ZeroedPages{bytes});
}

}  // namespace prism::platform
