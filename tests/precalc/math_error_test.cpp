/*
 * Follows a math error from the failing call to the line on the console. RealSqrt and
 * RealMath<double>::Sqrt pass a negative argument to MathErrorHook as a code, a segment and an
 * offset. With ReportMathError installed there, the place is printed and the program ends; a hook
 * that returns, or a null hook, lets the square root yield 0 instead. The program tests therefore
 * need the hook installed before RunProgram, and the console read after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <source_location>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine.h"
#include "precalc/math_error.h"
#include "precalc/number_type.h"
#include "precalc/real_functions.h"
#include "precalc_fixture.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/table_store.h"

namespace prism::precalc {
namespace {

using platform::TheMachine;

class MathErrorTest : public testing::PrecalcTest {};

struct HexCase {
  std::uint16_t value;
  const char* text;
};

TEST_F(MathErrorTest, WriteHexWordKeepsFourDigits) {
  const std::vector<HexCase> cases = {{0x0000, "0000"}, {0x0A3F, "0A3F"}, {0xFFFF, "FFFF"},
                                      {0x1234, "1234"}, {0xBEEF, "BEEF"}, {0x0009, "0009"}};
  std::string expected;
  for (const HexCase& c : cases) {
    WriteHexWord(c.value);
    expected += c.text;
  }
  // WriteHexWord adds neither separator nor line end, so the words run together, starting
  // 00000A3FFFFF. A lost leading zero would shift everything behind it.
  EXPECT_EQ(Console(), expected);
}

struct ReportCase {
  std::uint16_t code;
  std::uint16_t segment;
  std::uint16_t offset;
  const char* line;
};

// The subtraction wraps in 16 bits and leaves the segment alone: offset 0002 less 5 becomes FFFD,
// still in ABCD. Code 7 has no text of its own, so its line starts with the space before "at".
TEST_F(MathErrorTest, ReportNamesTheCallInstruction) {
  // The offset behind the call, less the five bytes of the far call.
  const std::vector<ReportCase> cases = {
      {1, 0x1234, 0x5678, "Division by zero at 1234:5673\n"},
      {2, 0x0000, 0x0005, "Floating point overflow at 0000:0000\n"},
      {3, 0xABCD, 0x0002, "Illegal function call at ABCD:FFFD\n"},
      {7, 0x0F00, 0x0105, " at 0F00:0100\n"},
  };
  for (const ReportCase& c : cases) {
    // The console is compared whole, so output left from the previous case would fail this one.
    Reboot(DefaultSettings());
    const int code = platform::RunProgram([&] { ReportMathError(c.code, c.segment, c.offset); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Console(), c.line) << c.code;
  }
}

// The report can only come during the precalculation, with the table store
// held and the keyboard taken: it gives both back and ends without "ZAP!".
void ExpectNegativeSquareRootReport(std::uint32_t line_of_call, const std::string& console, int code,
                                    platform::InterruptHandler bios_vector) {
  EXPECT_EQ(code, 0);
  // The segment is taken from this helper's own location, so the comparison holds only while the
  // helper and the failing call map to the same segment.
  const CallSite site = CallSiteOf(std::source_location::current());
  char expected[64];
  std::snprintf(expected, sizeof expected, "Illegal function call at %04X:%04X\n", site.segment, line_of_call);
  EXPECT_EQ(console, expected);
  EXPECT_TRUE(std::regex_match(console, std::regex("Illegal function call at [0-9A-F]{4}:[0-9A-F]{4}\n")));
  EXPECT_EQ(platform::DosGetVector(runtime::kKeyboardVector), bios_vector);
  EXPECT_EQ(TheMachine().Xms().handle_count(), 0u);
  EXPECT_EQ(runtime::TableStoreHandle, 0);
  EXPECT_EQ(console.find("ZAP!"), std::string::npos);
}

TEST_F(MathErrorTest, NegativeSquareRootInReal6EndsTheProgram) {
  // Read before InstallKeyboard, so that the helper can compare the vector with its state from
  // before the keyboard was taken.
  const platform::InterruptHandler bios_vector = platform::DosGetVector(runtime::kKeyboardVector);
  runtime::InstallKeyboard();
  // SetUp leaves the hook null. Without this call the square root would return 0 and the program
  // would run on to its end.
  InstallMathErrorReport();
  std::uint32_t line = 0;
  bool returned = false;
  const int code = platform::RunProgram([&] {
    // The failing call must stay on the very next line, because the report gives that line number
    // as the offset.
    line = std::source_location::current().line() + 1;
    RealSqrt(Real6::FromInt(-1));
    returned = true;
  });
  EXPECT_FALSE(returned);
  ExpectNegativeSquareRootReport(line, Console(), code, bios_vector);
}

TEST_F(MathErrorTest, NegativeSquareRootInDoubleEndsTheProgramAlike) {
  const platform::InterruptHandler bios_vector = platform::DosGetVector(runtime::kKeyboardVector);
  runtime::InstallKeyboard();
  InstallMathErrorReport();
  std::uint32_t line = 0;
  const int code = platform::RunProgram([&] {
    line = std::source_location::current().line() + 1;
    RealMath<double>::Sqrt(-2.0);
  });
  ExpectNegativeSquareRootReport(line, Console(), code, bios_vector);
}

// The hook is a bare function with no object to write to, so its arguments land here. Each call
// replaces the last one's values.
std::vector<std::uint16_t> g_hook_calls;
void RecordingHook(std::uint16_t code, std::uint16_t segment, std::uint16_t offset) {
  g_hook_calls = {code, segment, offset};
}

TEST_F(MathErrorTest, TheHookSeesCodeThreeAndTheCallSite) {
  MathErrorHook = &RecordingHook;
  const std::uint32_t line = std::source_location::current().line() + 1;
  const Real6 result = RealSqrt(Real6::FromDouble(-0.25));
  // A hook that returns leaves a result of 0.
  EXPECT_TRUE(result.IsZero());
  const CallSite site = CallSiteOf(std::source_location::current());
  // The hook receives the offset behind the call, five more than the line; ReportMathError takes
  // the five off before printing.
  EXPECT_EQ(g_hook_calls, (std::vector<std::uint16_t>{3, site.segment, static_cast<std::uint16_t>(line + 5)}));
}

TEST_F(MathErrorTest, WithoutAReportNothingIsWritten) {
  // With no hook set, a negative argument gives 0 without a word.
  EXPECT_TRUE(RealSqrt(Real6::FromInt(-4)).IsZero());
  EXPECT_TRUE(RealSqrt(Real6{}).IsZero());
  InstallMathErrorReport();
  EXPECT_EQ(MathErrorHook, &ReportMathError);
  // The square root of 0 reports nothing.
  EXPECT_TRUE(RealSqrt(Real6{}).IsZero());
  EXPECT_EQ(Console(), "");
}

}  // namespace
}  // namespace prism::precalc
