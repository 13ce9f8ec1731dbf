#pragma once
// The 16-bit register arithmetic the geometry is written in. Every helper
// names the wrap-around or truncation it performs, so that call sites read
// like the register code they stand for and nothing relies on undefined
// signed overflow.

#include <cstdint>

namespace prism::geometry {

// Low 16 bits of a value, read as signed: what a 16-bit register keeps.
constexpr std::int16_t Low16(std::int32_t value) { return static_cast<std::int16_t>(value); }

constexpr std::int16_t Add16(std::int16_t a, std::int16_t b) { return Low16(std::int32_t{a} + b); }
constexpr std::int16_t Sub16(std::int16_t a, std::int16_t b) { return Low16(std::int32_t{a} - b); }

// A one-word multiply (imul r16) of which only the low word is used.
constexpr std::int16_t MulLow16(std::int16_t a, std::int16_t b) { return Low16(std::int32_t{a} * b); }

// A signed word division, truncating toward zero, quotient kept to 16 bits.
// Callers rule out a zero divisor before they divide.
constexpr std::int16_t Div16(std::int16_t dividend, std::int16_t divisor) {
  return Low16(std::int32_t{dividend} / divisor);
}

// 32-bit arithmetic that wraps like a 32-bit register instead of overflowing.
constexpr std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Mul32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace prism::geometry
