/*
 * Reduces free text, numbers and hex values to names made of letters, digits and underscores, in
 * one left-to-right pass that remembers only whether a new word is starting.
 */
#include "support/case_name.h"

#include <cctype>
#include <cstdio>

namespace prism::testing {

std::string CaseWords(std::string_view text) {
  std::string name;
  bool word_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cctype functions accept only unsigned char values or EOF, so a negative char is
    // converted first.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool next_is_digit = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (std::isalnum(c)) {
      // Two numbers in a row would run together: "31, 04h" reads "31_04h".
      if (word_start && std::isdigit(c) && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
        name += '_';
      }
      name += word_start ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      word_start = false;
    } else if (c == '_') {
      name += '_';
      word_start = true;
    } else {
      // A hyphen after a letter or digit is a separator, not a sign: "-4" gives "Minus4", but
      // "3-4" gives "3_4".
      if (c == '-' && next_is_digit && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
        name += "Minus";
      }
      word_start = true;
    }
  }
  return name;
}

std::string CasePart(std::int64_t number) {
  if (number < 0) return "Minus" + std::to_string(-number);
  return std::to_string(number);
}

std::string CasePart(Hex hex) {
  char text[16];
  std::snprintf(text, sizeof text, "%Xh", static_cast<unsigned>(hex.value));
  return text;
}

}  // namespace prism::testing
