// The man pages and the bash completions name exactly the options that each
// program's --help lists, so that a new option cannot go undocumented.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "apps/prism/options.h"
#include "apps/prismplay/play_options.h"

namespace prism::apps {
namespace {

// A file that can't be opened fails the test but still yields an empty string, because gtest's
// ASSERT macros can't be used in a function that returns a value. The caller's comparison then
// fails as well.
std::string ReadSource(const std::string& relative) {
  std::ifstream file(std::string(PRISM_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(file) << relative;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every --long-option in the text; in roff a hyphen is written \-.
std::set<std::string> LongOptions(std::string text) {
  // The hyphens have to be unescaped before the search: in \-\-fps no two hyphens stand side by
  // side, so the pattern below would miss it.
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> options;
  // A letter or digit must follow the two hyphens, so a bare -- is no option; the match ends at
  // the first other character, such as a space or an equals sign.
  const std::regex option("--[a-z0-9][a-z0-9-]*");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  return options;
}

std::string Listed(const std::set<std::string>& options) {
  std::ostringstream out;
  for (const std::string& option : options) out << option << " ";
  return out.str();
}

struct ProgramDocs {
  const char* program;
  std::string usage;
};

class DocumentedOptions : public ::testing::TestWithParam<ProgramDocs> {};

TEST_P(DocumentedOptions, ManPageAndCompletionNameEveryOptionOfTheHelp) {
  const ProgramDocs& docs = GetParam();
  const std::set<std::string> help = LongOptions(docs.usage);
  // Without this stop, an empty help text would equal two files that name no options, and the test
  // would pass on nothing.
  ASSERT_FALSE(help.empty());
  const std::string program = docs.program;
  const std::set<std::string> man = LongOptions(ReadSource("docs/man/" + program + ".1"));
  const std::set<std::string> completion = LongOptions(ReadSource("packaging/completions/" + program));
  // Sets are compared whole, so an option dropped from the help but still documented fails too.
  EXPECT_EQ(man, help) << "man page: " << Listed(man) << "\n--help: " << Listed(help);
  EXPECT_EQ(completion, help) << "completion: " << Listed(completion) << "\n--help: " << Listed(help);
}

INSTANTIATE_TEST_SUITE_P(Programs, DocumentedOptions,
                         ::testing::Values(ProgramDocs{"prism", PrismUsage()},
                                           ProgramDocs{"prismplay", prismplay::kPlayHelp}),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
}  // namespace prism::apps
