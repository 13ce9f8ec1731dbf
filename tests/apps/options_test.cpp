/*
 * Checks how the command line of prism is turned into options, without running the program.
 * ParsePrismOptions gives a result whose options are present on success and absent on refusal,
 * with the reason in its error text; the tests therefore look at options first and only then read
 * fields. Accepted lines are compared field by field, refused ones come from a table of arguments
 * and expected wording. The last tests look at the help text and at the version flag.
 */
#include <gtest/gtest.h>

#include "apps/prism/options.h"
#include "support/case_name.h"

namespace prism::apps {
namespace {

// An empty command line gives the defaults; a second one sets many fields at once, to values other
// than those defaults, so a field that was parsed but not stored would show.
TEST(PrismOptions, DefaultsAndEveryOption) {
  auto none = ParsePrismOptions({});
  ASSERT_TRUE(none.options);
  EXPECT_EQ(none.options->fps, 70u);
  EXPECT_EQ(none.options->xms_kb, 16384u);
  EXPECT_FALSE(none.options->record_file);

  // Several values sit on an edge: 0 is a valid frame rate, 7 is the last scene, and 1023 KB is
  // accepted here although the program itself stops below 1,024, since the parser checks only the
  // range of the number.
  auto all = ParsePrismOptions({"--record", "out.mp4", "--fps", "0", "--raw-lines", "--xms-kb", "1023",
                                "--ultrasnd", "240,3,3,5,5", "--dump-tables", "t", "--force", "--stats", "--scene", "7"});
  ASSERT_TRUE(all.options) << all.error;
  EXPECT_EQ(*all.options->record_file, "out.mp4");
  EXPECT_EQ(all.options->fps, 0u);
  EXPECT_TRUE(all.options->raw_lines);
  EXPECT_EQ(all.options->xms_kb, 1023u);
  EXPECT_EQ(*all.options->ultrasnd, "240,3,3,5,5");
  EXPECT_EQ(*all.options->dump_tables_dir, "t");
  EXPECT_TRUE(all.options->force);
  EXPECT_TRUE(all.options->stats);
  EXPECT_EQ(all.options->scene, 7u);
  EXPECT_EQ(none.options->scene, 1u);
  EXPECT_FALSE(none.options->force);

  EXPECT_EQ(none.options->record_width, 1280);
  EXPECT_EQ(none.options->record_height, 960);
  EXPECT_EQ(none.options->crf, 18);

  // The size is split at the x into width and height. A crf of 0 is the lowest value allowed and
  // must not be mistaken for one left out, which would give 18.
  auto sized = ParsePrismOptions({"--record", "out.mkv", "--size", "1920x1080", "--crf", "0"});
  ASSERT_TRUE(sized.options) << sized.error;
  EXPECT_EQ(sized.options->record_width, 1920);
  EXPECT_EQ(sized.options->record_height, 1080);
  EXPECT_EQ(sized.options->crf, 0);
}

struct BadCase {
  std::vector<std::string> args;
  // Only a piece of the message, so the wording around it can change without touching the table.
  const char* error_part;
};

class PrismBadOptions : public ::testing::TestWithParam<BadCase> {};

// A refusal must leave no options behind, not even those parsed before the bad argument.
TEST_P(PrismBadOptions, AreRefusedWithAReason) {
  auto result = ParsePrismOptions(GetParam().args);
  EXPECT_FALSE(result.options);
  EXPECT_NE(result.error.find(GetParam().error_part), std::string::npos) << result.error;
}

// The numeric cases lie just outside their ranges where that matters: scenes 0 and 8 around 1 to
// 7, and crf 52 above 51. For sizes, 1281 is odd, 32 is under 64 and 8000 is over 7680, each with
// its own expected reason.
INSTANTIATE_TEST_SUITE_P(Cases, PrismBadOptions,
                         ::testing::Values(BadCase{{"--bogus"}, "unknown option"},
                                           BadCase{{"--record"}, "needs a value"},
                                           BadCase{{"--record", "show.avi"}, ".mp4 or .mkv"},
                                           BadCase{{"--fps", "fast"}, "whole number"},
                                           BadCase{{"--fps", "-1"}, "whole number"},
                                           BadCase{{"--xms-kb", "70000"}, "0 to 65535"},
                                           BadCase{{"--scene", "0"}, "1 to 7"},
                                           BadCase{{"--scene", "8"}, "1 to 7"},
                                           BadCase{{"--record", "a.mkv", "--frames", "d"}, "exclude"},
                                           BadCase{{"--size"}, "needs a value"},
                                           BadCase{{"--size", "1280"}, "WIDTHxHEIGHT"},
                                           BadCase{{"--size", "1280x"}, "WIDTHxHEIGHT"},
                                           BadCase{{"--size", "1281x960"}, "even"},
                                           BadCase{{"--size", "32x24"}, "64 to 7680"},
                                           BadCase{{"--size", "8000x4000"}, "64 to 7680"},
                                           BadCase{{"--crf", "52"}, "0 to 51"},
                                           BadCase{{"--crf", "good"}, "whole number"}),
                         [](const auto& info) {
                           // The case is named after its arguments. gtest takes only letters,
                           // digits and underscores in such a name and wants each one unique, so
                           // the raw arguments can't serve directly.
                           std::string words;
                           for (const std::string& arg : info.param.args) words += arg + " ";
                           return prism::testing::CaseWords(words);
                         });

TEST(PrismOptions, HelpListsEveryOption) {
  const std::string usage = PrismUsage();
  // The last two entries are keys rather than options; the help has to mention them as well.
  for (const char* option : {"--record", "--frames", "--size", "--crf", "--fps", "--raw-lines", "--dump-tables",
                             "--xms-kb", "--ultrasnd", "--force", "--stats", "--scene", "--help", "--version",
                             "Pause", "F12"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(PrismOptions, VersionIsAnOptionOfItsOwn) {
  const auto parsed = ParsePrismOptions({"--version"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_TRUE(parsed.options->version);
  EXPECT_FALSE(parsed.options->help);
}

}  // namespace
}  // namespace prism::apps
