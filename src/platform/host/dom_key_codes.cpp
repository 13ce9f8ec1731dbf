/*
 * Finds the USB HID usage for a browser key code in two steps. Names that run in sequence, such as
 * letters, digits and function keys, are worked out by arithmetic in SequenceUsage; the others are
 * searched for in a table. Both steps use 0 for "not found", so no real key may be given that
 * usage.
 */
#include "platform/host/dom_key_codes.h"

#include <array>
#include <utility>

namespace prism::host {

namespace {

struct Entry {
  std::string_view code;
  std::uint16_t usage;
};

// The codes with a usage of their own in USB HID page 7; letters and digits
// follow from their names below.
constexpr Entry kNamedKeys[] = {
    {"Enter", 0x28},          {"Escape", 0x29},        {"Backspace", 0x2A},     {"Tab", 0x2B},
    {"Space", 0x2C},          {"Minus", 0x2D},         {"Equal", 0x2E},         {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},   {"Backslash", 0x31},     {"IntlHash", 0x32},      {"Semicolon", 0x33},
    {"Quote", 0x34},          {"Backquote", 0x35},     {"Comma", 0x36},         {"Period", 0x37},
    {"Slash", 0x38},          {"CapsLock", 0x39},      {"PrintScreen", 0x46},   {"ScrollLock", 0x47},
    {"Pause", 0x48},          {"Insert", 0x49},        {"Home", 0x4A},          {"PageUp", 0x4B},
    {"Delete", 0x4C},         {"End", 0x4D},           {"PageDown", 0x4E},      {"ArrowRight", 0x4F},
    {"ArrowLeft", 0x50},      {"ArrowDown", 0x51},     {"ArrowUp", 0x52},       {"NumLock", 0x53},
    {"NumpadDivide", 0x54},   {"NumpadMultiply", 0x55}, {"NumpadSubtract", 0x56}, {"NumpadAdd", 0x57},
    {"NumpadEnter", 0x58},    {"NumpadDecimal", 0x63}, {"IntlBackslash", 0x64}, {"ContextMenu", 0x65},
    {"ControlLeft", 0xE0},    {"ShiftLeft", 0xE1},     {"AltLeft", 0xE2},       {"MetaLeft", 0xE3},
    {"ControlRight", 0xE4},   {"ShiftRight", 0xE5},    {"AltRight", 0xE6},      {"MetaRight", 0xE7},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "KeyA" .. "KeyZ", "Digit1" .. "Digit0", "F1" .. "F12", "Numpad1" .. "Numpad0":
// HID numbers 1 to 9 before 0.
std::uint16_t SequenceUsage(std::string_view code) {
  // The exact length keeps longer names that start alike from matching. "KeyC" gives 04h + 2 =
  // 06h.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<std::uint16_t>(0x04 + (code[3] - 'A'));
  }
  // 0 comes after 9: "Digit3" gives 1Eh + 2 = 20h and "Digit0" 1Eh + 9 = 27h.
  const auto digit_usage = [](char c, std::uint16_t one) {
    return static_cast<std::uint16_t>(c == '0' ? one + 9 : one + (c - '1'));
  };
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && IsDigit(code[5])) return digit_usage(code[5], 0x1E);
  // "NumpadAdd" and its like are longer than seven characters and so fall through to the table.
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && IsDigit(code[6])) return digit_usage(code[6], 0x59);
  if ((code.size() == 2 || code.size() == 3) && code[0] == 'F' && IsDigit(code[1]) &&
      (code.size() == 2 || IsDigit(code[2]))) {
    const int n = code.size() == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
    // "F10" gives 3Ah + 9 = 43h. Numbers outside the range, such as F13, end as 0.
    if (n >= 1 && n <= 12) return static_cast<std::uint16_t>(0x3A + n - 1);
  }
  return 0;
}

}  // namespace

std::uint16_t UsbUsageForDomCode(std::string_view code) {
  if (const std::uint16_t usage = SequenceUsage(code); usage != 0) return usage;
  // The comparison is exact and minds case: "enter" finds nothing. No name here has a form that
  // SequenceUsage accepts, so the order of the two steps does not change the result.
  for (const Entry& entry : kNamedKeys) {
    if (entry.code == code) return entry.usage;
  }
  return 0;
}

}  // namespace prism::host
