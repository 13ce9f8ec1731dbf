/*
 * Checks the emulated DOS services against real files in the fixture's host directory and against
 * emulated conventional memory. File calls turn a DOS name into a host path, either through an
 * explicit mapping or by matching existing names without regard to case, and then work on handles.
 * The rest covers the environment block, paragraph-based memory allocation, code page 437 text
 * output and the way a program ends.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::platform {
namespace {

using prism::testing::MachineTest;
namespace fs = std::filesystem;

TEST_F(MachineTest, FileNamesFoldCaseLikeDos) {
  auto handle = DosCreate("C.s");
  ASSERT_TRUE(handle);
  const std::uint8_t data[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(DosWrite(*handle, data), 5);
  EXPECT_TRUE(DosClose(*handle));

  auto again = DosOpen("c.S", DosOpenMode::kRead);
  ASSERT_TRUE(again);
  std::uint8_t back[8] = {};
  EXPECT_EQ(DosRead(*again, back), 5);
  EXPECT_EQ(back[4], 5);
  EXPECT_EQ(DosSeek(*again, 1, DosSeekOrigin::kStart), 1u);
  EXPECT_EQ(DosRead(*again, std::span(back, 2)), 2);
  EXPECT_EQ(back[0], 2);
  EXPECT_TRUE(DosClose(*again));

  // Creating under another spelling truncates the same file.
  auto truncated = DosCreate("c.s");
  ASSERT_TRUE(truncated);
  DosClose(*truncated);
  // The file keeps the spelling it was first created with. A second file named c.s would mean the
  // name was not matched, which shows on a host that tells case apart.
  EXPECT_EQ(fs::file_size(directory() / "C.s"), 0u);
  EXPECT_FALSE(fs::exists(directory() / "c.s"));

  EXPECT_TRUE(DosDelete("c.s"));
  EXPECT_FALSE(fs::exists(directory() / "C.s"));
  EXPECT_FALSE(DosDelete("c.s"));
  EXPECT_FALSE(DosOpen("c.s", DosOpenMode::kRead));
}

TEST_F(MachineTest, AMappedNameReachesAHostFileDosCannotSpell) {
  // A backslash is DOS's folder separator; on the host it is a letter.
  const fs::path host_file = directory() / "odd\\name.mod";
  std::ofstream(host_file) << "abc";
  // The mapped name is matched without regard to case too: it is registered as MODULE and opened
  // as module.
  TheMachine().DosServices().MapHostFile("MODULE", host_file);
  auto handle = DosOpen("module", DosOpenMode::kRead);
  ASSERT_TRUE(handle);
  std::uint8_t back[4] = {};
  EXPECT_EQ(DosRead(*handle, back), 3);
  EXPECT_EQ(back[2], 'c');
  EXPECT_TRUE(DosClose(*handle));
  // Other names still go through DOS's own rules.
  EXPECT_FALSE(DosOpen("odd\\name.mod", DosOpenMode::kRead));
}

// Each part of the path takes the spelling found on the host, and both kinds of slash separate
// folders.
TEST_F(MachineTest, FoldingReachesIntoSubdirectories) {
  fs::create_directory(directory() / "Music");
  std::ofstream(directory() / "Music" / "Song.S3M") << "x";
  EXPECT_EQ(TheMachine().DosServices().HostPath("MUSIC\\song.s3m"), directory() / "Music" / "Song.S3M");
  EXPECT_TRUE(DosOpen("music/SONG.s3m", DosOpenMode::kRead));
}

TEST_F(MachineTest, ReadIntoConventionalMemoryStopsAtTheEndOfTheMegabyte) {
  auto handle = DosCreate("data");
  ASSERT_TRUE(handle);
  const std::uint8_t data[4] = {9, 8, 7, 6};
  DosWrite(*handle, data);
  DosSeek(*handle, 0, DosSeekOrigin::kStart);
  // 9000:0010 is linear 0x90010, so the fourth byte lands at 0x90013.
  EXPECT_EQ(DosRead(*handle, FarPointer{0x9000, 0x10}, 4), 4);
  EXPECT_EQ(TheMachine().Memory().Data()[0x90013], 6);
  // FFFF:0000 is 0xFFFF0, just 16 bytes below 1 MB, so the 100 bytes asked for cannot fit.
  EXPECT_FALSE(DosRead(*handle, FarPointer{0xFFFF, 0x0000}, 100));
  DosClose(*handle);
}

// No value in host means the host leaves the variable unset, and the card's default string is
// expected.
struct EnvironmentCase {
  std::optional<std::string> host;
  std::string expected;
};

class UltrasndTest : public MachineTest, public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(UltrasndTest, EnvironmentCarriesTheCardUnlessTheHostSetsIt) {
  MachineSettings settings = DefaultSettings();
  settings.ultrasnd = GetParam().host;
  // The new settings reach the environment through a restart of the machine.
  Reboot(settings);
  EXPECT_EQ(DosGetEnvironment("ULTRASND"), GetParam().expected);
  EXPECT_EQ(DosGetEnvironment("ultrasnd"), GetParam().expected);
  auto block = DosEnvironmentBlock();
  // Must stop the test when it fails, as the size is unsigned and size - 2 would wrap. One zero
  // ends the last string, the next ends the block.
  ASSERT_GE(block.size(), 2u);
  EXPECT_EQ(block[block.size() - 1], 0);
  EXPECT_EQ(block[block.size() - 2], 0);
}

INSTANTIATE_TEST_SUITE_P(Values, UltrasndTest,
                         ::testing::Values(EnvironmentCase{std::nullopt, "220,1,1,11,7"},
                                           EnvironmentCase{"240,3,3,5,5", "240,3,3,5,5"},
                                           EnvironmentCase{"", ""}),
                         [](const auto& info) {
                           // GoogleTest wants unique test names without punctuation, so a value
                           // with commas goes through CaseName().
                           const std::optional<std::string>& host = info.param.host;
                           if (!host) return std::string("HostUnset");
                           return host->empty() ? std::string("HostEmpty") : prism::testing::CaseName("Host ", *host);
                         });

TEST_F(MachineTest, MemoryBlocksComeFromBoundedConventionalMemory) {
  // Asking for 0xFFFF paragraphs cannot succeed; the refusal reports the largest free block, the
  // usual DOS way to find it.
  auto all = DosAllocate(0xFFFF);
  EXPECT_FALSE(all.segment);
  const std::uint16_t largest = all.largest;
  // 0x9800 paragraphs of 16 bytes, or 608 KB.
  EXPECT_EQ(largest, 0xA000 - 0x0800);
  auto block = DosAllocate(largest);
  ASSERT_TRUE(block.segment);
  EXPECT_FALSE(DosAllocate(1).segment);
  // Shrinking keeps the segment and frees the tail at once: the next block starts exactly 0x100
  // paragraphs on, with no gap for a header.
  auto shrunk = DosResize(*block.segment, 0x100);
  ASSERT_TRUE(shrunk.segment);
  auto next = DosAllocate(0x100);
  ASSERT_TRUE(next.segment);
  EXPECT_EQ(*next.segment, *block.segment + 0x100);
  EXPECT_FALSE(DosResize(*block.segment, 0x101).segment);  // the next block is in the way
  EXPECT_TRUE(DosFree(*block.segment));
  EXPECT_FALSE(DosFree(*block.segment));
}

TEST_F(MachineTest, TextOutputBecomesUnicodeWithNewlines) {
  // Each CR LF pair must come out as one newline, not two.
  DosWriteText("Calculating:\xFE\xFE\r\nZAP!\r\n");
  EXPECT_EQ(Console(), "Calculating:\u25A0\u25A0\nZAP!\n");
}

TEST(Cp437, EveryHighByteHasItsCodePoint) {
  EXPECT_EQ(Cp437ToUtf8("\x80"), "\u00C7");
  EXPECT_EQ(Cp437ToUtf8("\xB0\xDB"), "\u2591\u2588");
  EXPECT_EQ(Cp437ToUtf8("\xE3"), "\u03C0");
  EXPECT_EQ(Cp437ToUtf8("\xFE"), "\u25A0");
  EXPECT_EQ(Cp437ToUtf8("\xFF"), "\u00A0");
  // A carriage return on its own also counts as a line break.
  EXPECT_EQ(Cp437ToUtf8("a\rb"), "a\nb");
}

// EndProgram() leaves the lambda from within, and its argument becomes the result of RunProgram();
// reached proves that the body really ran.
TEST_F(MachineTest, EndProgramUnwindsToTheEntryWithItsCode) {
  int reached = 0;
  const int code = RunProgram([&] {
    reached = 1;
    EndProgram(7);
  });
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(code, 7);
}

}  // namespace
}  // namespace prism::platform
