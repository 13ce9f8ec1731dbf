#pragma once
// Test names for the rows of a table of cases, so that ctest lists
// "Loops/Gf1LoopPeriod.RepeatsTheLoop/Forward1SampleAFrame" and -R can pick
// one row. GoogleTest accepts letters, digits and underscores only.

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace prism::testing {

// A value shown in hexadecimal with the h suffix: Hex{0xFFF0} -> "FFF0h".
struct Hex {
  std::uint32_t value;
};

// "channel 7, odd page bit unused" -> "Channel7OddPageBitUnused". Every
// character that is not a letter or digit ends a word; "-" before a digit
// reads "Minus" so that -1 and 1 stay apart; "_" is kept, and put between
// two numbers that would otherwise run together.
std::string CaseWords(std::string_view text);
std::string CasePart(std::int64_t number);
std::string CasePart(Hex hex);
inline std::string CasePart(std::string_view text) { return CaseWords(text); }
inline std::string CasePart(const char* text) { return CaseWords(text); }
inline std::string CasePart(bool flag) { return flag ? "Yes" : "No"; }
template <std::integral Number>
  requires(!std::same_as<Number, bool>)
std::string CasePart(Number number) {
  return CasePart(static_cast<std::int64_t>(number));
}

// Joins words and numbers into one name: CaseName("At", 10, "_", 8) -> "At10_8".
template <typename... Parts>
std::string CaseName(const Parts&... parts) {
  std::string name;
  ((name += CasePart(parts)), ...);
  return name;
}

// The name generator for tables whose rows carry a `name` field.
struct ByCaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseWords(info.param.name);
  }
};

}  // namespace prism::testing
