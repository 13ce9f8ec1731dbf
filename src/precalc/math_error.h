#pragma once
// The arithmetic error report: a failing real-number operation calls
// MathErrorHook with an error code and the place of the call, and the report
// writes one line and ends the program.

#include <cstdint>
#include <source_location>

namespace prism::precalc {

enum MathErrorCode : std::uint16_t {
  kDivisionByZero = 1,
  kFloatingPointOverflow = 2,
  kIllegalFunctionCall = 3,
};

// Error code, segment of the call site, offset immediately behind the call.
using MathErrorHandler = void (*)(std::uint16_t code, std::uint16_t segment, std::uint16_t offset);

// Null until InstallMathErrorReport; an operation that fails while it is
// null (or whose hook returns, as a test's may) goes on with a result of 0.
extern MathErrorHandler MathErrorHook;

// Start-up step 1: MathErrorHook := ReportMathError.
void InstallMathErrorReport();

// "<message> at SSSS:OOOO" and a line end, where OOOO is offset - 5, the
// start of the five-byte far call that failed; then releases what the
// program holds, gives the keyboard back and ends with exit code 0.
[[noreturn]] void ReportMathError(std::uint16_t code, std::uint16_t segment, std::uint16_t offset);

// Exactly four upper-case hexadecimal digits, most significant first.
void WriteHexWord(std::uint16_t value);

// This program has no 16-bit code layout, so a call site is named by its
// source instead: the segment is a 16-bit checksum of the file name and the
// call instruction's offset is the line number. The pair is fixed for a build
// and has the report's form of four digits, a colon and four more.
struct CallSite {
  std::uint16_t segment;
  // Immediately behind the call, as the hook expects.
  std::uint16_t offset;
};
CallSite CallSiteOf(const std::source_location& location);

// Raises code through MathErrorHook with the call site of location.
void RaiseMathError(MathErrorCode code, const std::source_location& location);

}  // namespace prism::precalc
