#pragma once
// A value that the tick interrupt writes and the foreground reads without
// holding the interrupt off: the order position, the row, the channel levels
// and the other single-value queries. Reads and writes are relaxed atomics,
// which on the machines we build for are the plain loads and stores the
// original made; read-modify-write is a load and a store, because only one
// side (the interrupt, or the foreground under InterruptsOff) ever writes.

#include <atomic>

namespace prism::player {

template <typename T>
class Shared {
 public:
  constexpr Shared(T value = T{}) : value_(value) {}  // NOLINT: used as the plain value it stands for
  Shared(const Shared& other) : value_(other.load()) {}
  Shared& operator=(const Shared& other) {
    store(other.load());
    return *this;
  }
  Shared& operator=(T value) {
    store(value);
    return *this;
  }
  operator T() const { return load(); }  // NOLINT: reads as the value

  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }

  Shared& operator+=(T delta) {
    store(static_cast<T>(load() + delta));
    return *this;
  }
  Shared& operator-=(T delta) {
    store(static_cast<T>(load() - delta));
    return *this;
  }

 private:
  std::atomic<T> value_;
};

}  // namespace prism::player
