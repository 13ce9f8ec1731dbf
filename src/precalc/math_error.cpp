#include "precalc/math_error.h"

#include <string>
#include <string_view>

#include "platform/dos.h"
#include "runtime/demo_exit.h"

namespace prism::precalc {

MathErrorHandler MathErrorHook = nullptr;

namespace {

// A far call instruction is five bytes long; the hook receives the address
// behind it.
constexpr std::uint16_t kFarCallBytes = 5;

std::string_view MessageFor(std::uint16_t code) {
  switch (code) {
    case kDivisionByZero:
      return "Division by zero";
    case kFloatingPointOverflow:
      return "Floating point overflow";
    case kIllegalFunctionCall:
      return "Illegal function call";
    default:
      // An unknown code still names the place.
      return "";
  }
}

}  // namespace

void InstallMathErrorReport() { MathErrorHook = &ReportMathError; }

void WriteHexWord(std::uint16_t value) {
  std::string digits;
  for (int i = 0; i < 4; ++i) {
    const auto digit = static_cast<std::uint8_t>(value >> 12);
    value = static_cast<std::uint16_t>(value << 4);
    digits.push_back(static_cast<char>(digit <= 9 ? '0' + digit : digit + 55));
  }
  platform::DosWriteText(digits);
}

void ReportMathError(std::uint16_t code, std::uint16_t segment, std::uint16_t offset) {
  platform::DosWriteText(MessageFor(code));
  platform::DosWriteText(" at ");
  WriteHexWord(segment);
  platform::DosWriteText(":");
  WriteHexWord(static_cast<std::uint16_t>(offset - kFarCallBytes));
  platform::DosWriteText("\r\n");
  // The report is reached only during the precalculation: the module is
  // loaded, the table store held and the keyboard taken, but no music plays
  // and the screen is still in text mode. So it frees the module, releases
  // the block and gives the keyboard back; no "ZAP!".
  runtime::EndWithoutFarewell();
}

CallSite CallSiteOf(const std::source_location& location) {
  // FNV-1a over the file name, folded to 16 bits.
  std::uint32_t hash = 2166136261u;
  for (const char* c = location.file_name(); *c != '\0'; ++c) {
    hash = (hash ^ static_cast<std::uint8_t>(*c)) * 16777619u;
  }
  const auto segment = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
  const auto line = static_cast<std::uint16_t>(location.line() & 0xFFFFu);
  return {segment, static_cast<std::uint16_t>(line + kFarCallBytes)};
}

void RaiseMathError(MathErrorCode code, const std::source_location& location) {
  if (MathErrorHook == nullptr) return;
  const CallSite site = CallSiteOf(location);
  MathErrorHook(code, site.segment, site.offset);
}

}  // namespace prism::precalc
