// The console font loader: PSF 1 and 2 files put into code page 437 order
// through their Unicode tables, and files that are no 8 x 16 font refused
// with the file's name and the reason.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/console_font.h"

namespace prism::host {
namespace {

namespace fs = std::filesystem;

class ConsoleFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prism-font-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }
  fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = directory_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path directory_;
};

void Le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Three glyphs, each filled with its number + 1: glyph 0 shows 'A', glyph 1
// the square U+25A0 (as UTF-8) and, after a sequence, nothing else, glyph 2
// 'B' and 'b'.
std::vector<std::uint8_t> Psf2(std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x72, 0xB5, 0x4A, 0x86};
  Le32(out, 0);
  Le32(out, 32);
  Le32(out, 1);  // has a Unicode table
  Le32(out, 3);
  Le32(out, height);
  Le32(out, height);
  Le32(out, 8);
  for (std::uint8_t g = 0; g < 3; ++g) out.insert(out.end(), height, static_cast<std::uint8_t>(g + 1));
  const std::vector<std::uint8_t> table = {'A', 0xFF, 0xE2, 0x96, 0xA0, 0xFE, 'C', 0xFF, 'B', 'b', 0xFF};
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// A PSF 1 file without a table: glyphs in code page 437 order.
std::vector<std::uint8_t> Psf1(std::uint8_t height) {
  std::vector<std::uint8_t> out = {0x36, 0x04, 0x00, height};
  for (int g = 0; g < 256; ++g) out.insert(out.end(), height, static_cast<std::uint8_t>(g));
  return out;
}

TEST_F(ConsoleFontTest, Psf2GlyphsGoWhereTheirCodePointsSitInCodePage437) {
  std::string error;
  const auto font = LoadConsoleFont(Write("a.psf", Psf2(16)), error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->glyphs['A'][0], 1);
  EXPECT_EQ(font->glyphs[0xFE][15], 2);
  EXPECT_EQ(font->glyphs['B'][0], 3);
  EXPECT_EQ(font->glyphs['b'][0], 3);
  // A code point only in a sequence, and one the font lacks, stay blank.
  EXPECT_EQ(font->glyphs['C'][0], 0);
  EXPECT_EQ(font->glyphs['Z'][0], 0);
}

TEST_F(ConsoleFontTest, Psf1WithoutATableIsInCodePage437Order) {
  std::string error;
  const auto font = LoadConsoleFont(Write("b.psf", Psf1(16)), error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->glyphs[0x41][3], 0x41);
  EXPECT_EQ(font->glyphs[0xFE][15], 0xFE);
}

TEST_F(ConsoleFontTest, WhatIsNoEightBySixteenFontIsRefusedWithItsName) {
  std::vector<std::uint8_t> truncated = Psf2(16);
  truncated.resize(40);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty.psf", {}, "not an 8 x 16"},
      {"text.psf", {'h', 'e', 'l', 'l', 'o'}, "not an 8 x 16"},
      {"short.psf", truncated, "not an 8 x 16"},
      {"fourteen.psf", Psf1(14), "not an 8 x 16"},
      {"eight.psf", Psf2(8), "not an 8 x 16"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(LoadConsoleFont(Write(c.name, c.bytes), error), nullptr) << c.name;
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(LoadConsoleFont(directory_ / "missing.psf.gz", error), nullptr);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(DefaultConsoleFont, TheInstalledFontHasTheShowsCharacters) {
  std::string error;
  const auto font = LoadDefaultConsoleFont(error);
  ASSERT_NE(font, nullptr) << error << " (install console-setup-linux)";
  // Every character of the two text screens draws something.
  for (const unsigned char c : std::string("Calculating:ZAP!XMSerror\xFE")) {
    int dots = 0;
    for (const std::uint8_t row : font->glyphs[c]) dots += row != 0;
    EXPECT_GT(dots, 0) << "character " << int{c};
  }
  for (const std::uint8_t row : font->glyphs[' ']) EXPECT_EQ(row, 0);
}

}  // namespace
}  // namespace prism::host
