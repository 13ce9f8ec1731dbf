// --info's sample sizes: the bytes each sample's data takes as loaded, and
// its points, which differ for 16-bit data (two bytes to a point) and for a
// header that claims less than the file holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/prismplay/module_info.h"
#include "apps/prismplay/module_session.h"
#include "player/xm_builder.h"
#include "prismplay_test_support.h"

namespace prism::prismplay {
namespace {

using player::testing::ModFile;
using player::testing::ModSample;
using player::testing::XmFile;

// Loads small modules built in memory and checks the byte and point counts that the info printer
// gives for their samples, in text and in JSON. Each case pairs a builder with the fragments
// expected in each form. The test writes the built bytes to a temporary folder, opens that file on
// the virtual clock, prints both forms through a memory stream and then closes the module.
// Printing has to fall between opening and closing, as the open module is shared state and not an
// argument.
std::vector<std::uint8_t> Ramp(std::size_t bytes) {
  std::vector<std::uint8_t> data;
  for (std::size_t i = 0; i < bytes; ++i) data.push_back(static_cast<std::uint8_t>(i));
  return data;
}

struct InfoCase {
  const char* name;
  const char* file_name;
  // A plain function pointer, so the builders below have to be lambdas without captures.
  std::vector<std::uint8_t> (*build)();
  // What the text and the JSON say of the samples, in order.
  std::vector<std::string> text;
  std::vector<std::string> json;
};

const InfoCase kInfoCases[] = {
    {"ModEightBit", "song.mod",
     [] {
       ModFile mod = player::testing::SmallMod();
       return mod.Build();
     },
     {"300 bytes (300 points)", "64 bytes (64 points)", "samples 364,"},
     {"\"bytes\": 300, \"points\": 300", "\"bytes\": 64, \"points\": 64", "\"samples\": 364,"}},
    {"ModHeaderShorterThanData", "short.mod",
     [] {
       ModFile mod = testing::ShortMod(4, 8);
       // The data has 300 bytes but the header count is 10 units of two bytes, so 20 bytes are
       // expected as loaded.
       mod.samples = {ModSample{"ramp", Ramp(300), std::uint16_t{10}}};
       return mod.Build();
     },
     {"20 bytes (20 points)", "samples 20,"},
     {"\"bytes\": 20, \"points\": 20", "\"samples\": 20,"}},
    {"XmEightAndSixteenBit", "song.xm",
     [] {
       XmFile xm = player::testing::SmallXm();
       return xm.Build();
     },
     {"100 bytes (100 points)", "100 bytes (50 points)", "samples 200,"},
     {"\"bytes\": 100, \"points\": 100", "\"bytes\": 100, \"points\": 50", "\"samples\": 200,"}},
};

std::string InfoOf(const std::string& file, bool json) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  PrintModuleInfo(out, file, nullptr, json);
  // Closing flushes the stream. Only then are text and size sure to be set, and the buffer is ours
  // to free.
  std::fclose(out);
  std::string result(text, size);
  std::free(text);
  return result;
}

class PrismplayInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(PrismplayInfo, GivesTheSampleSizesAsLoaded) {
  testing::TempFolder folder;
  const std::string file = folder.Write(GetParam().file_name, GetParam().build()).string();
  const auto error = OpenModule(file, platform::ClockKind::kVirtual);
  ASSERT_FALSE(error) << *error;
  const std::string text = InfoOf(file, false);
  const std::string json = InfoOf(file, true);
  CloseModule();
  // In the order the samples come.
  std::size_t at = 0;
  for (const std::string& expected : GetParam().text) {
    // Each search starts at the previous match, so a fragment that comes too early in the output
    // is not found.
    at = text.find(expected, at);
    ASSERT_NE(at, std::string::npos) << expected << " in\n" << text;
  }
  at = 0;
  for (const std::string& expected : GetParam().json) {
    at = json.find(expected, at);
    ASSERT_NE(at, std::string::npos) << expected << " in\n" << json;
  }
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrismplayInfo, ::testing::ValuesIn(kInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prism::prismplay
