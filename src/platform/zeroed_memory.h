#pragma once
// Emulated memory that starts as zero bytes. A large calloc is served by
// fresh pages of the system, zero already, and writes nothing: a megabyte
// that a run never touches then costs it neither time nor memory, where
// clearing it first would fault in every page of it. The show boots a
// machine for each module it measures and plays, so this is paid per song.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace prism::platform {

struct FreeWithStdFree {
  void operator()(void* block) const { std::free(block); }
};

template <typename T>
using ZeroedArray = std::unique_ptr<T[], FreeWithStdFree>;

// count zero-filled elements of a type for which all-zero bytes is the
// zero value (integers, and null pointers on every target of this program).
template <typename T>
ZeroedArray<T> MakeZeroedArray(std::size_t count) {
  static_assert(std::is_trivially_default_constructible_v<T>);
  auto* block = static_cast<T*>(std::calloc(count, sizeof(T)));
  if (block == nullptr) throw std::bad_alloc();
  return ZeroedArray<T>(block);
}

}  // namespace prism::platform
