// prismplay's files: every way a module file can be wrong, found before a
// machine boots; every way an output can be wrong, found before any work;
// and the sound file that only becomes the target when it is complete.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "apps/prismplay/module_check.h"
#include "apps/prismplay/module_session.h"
#include "apps/prismplay/output_check.h"
#include "platform/host/headless/sound_file.h"
#include "prismplay_test_support.h"

namespace prism::prismplay {
namespace {

namespace fs = std::filesystem;
using testing::ShortMod;
using testing::TempFolder;

struct InputCase {
  const char* name;
  // Makes the file in the folder and gives its path.
  fs::path (*make)(const TempFolder& folder);
  const char* reason;  // nothing: the file is fine
};

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

const InputCase kInputCases[] = {
    {"Missing", [](const TempFolder& f) { return f.path() / "none.mod"; }, "No such file or directory"},
    {"Directory",
     [](const TempFolder& f) {
       fs::create_directory(f.path() / "dir.mod");
       return f.path() / "dir.mod";
     },
     "Is a directory"},
    {"DanglingLink",
     [](const TempFolder& f) {
       fs::create_symlink(f.path() / "gone.mod", f.path() / "link.mod");
       return f.path() / "link.mod";
     },
     "a dangling link (what it names does not exist)"},
    {"Empty", [](const TempFolder& f) { return f.Write("empty.mod", {}); }, "the file is empty"},
    {"TooShort", [](const TempFolder& f) { return f.Write("short.mod", Text("hello\n")); },
     "too short to be a module (6 bytes, and no S3M or XM signature)"},
    {"NotAModule", [](const TempFolder& f) { return f.Write("text.mod", std::vector<std::uint8_t>(4000, 'x')); },
     "not a MOD, S3M or XM module"},
    {"AModule", [](const TempFolder& f) { return f.Write("song.mod", ShortMod(4, 8).Build()); }, nullptr},
    {"ANameWithABackslash", [](const TempFolder& f) { return f.Write("a\\b.mod", ShortMod(4, 8).Build()); },
     nullptr},
};

class PrismplayInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(PrismplayInput, SaysWhatIsWrongBeforeLoading) {
  TempFolder folder;
  const fs::path file = GetParam().make(folder);
  const auto problem = CheckModuleFile(file.string());
  if (GetParam().reason == nullptr) {
    EXPECT_FALSE(problem) << *problem;
    // And the module loads through the emulated DOS under its host name.
    const auto error = OpenModule(file.string(), platform::ClockKind::kVirtual);
    EXPECT_FALSE(error) << *error;
    if (!error) CloseModule();
  } else {
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, GetParam().reason);
    EXPECT_EQ(OpenModule(file.string(), platform::ClockKind::kVirtual), problem);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrismplayInput, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrismplayInput, AnUnreadableFileGivesTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempFolder folder;
  const fs::path file = folder.Write("locked.mod", ShortMod(4, 8).Build());
  fs::permissions(file, fs::perms::none);
  EXPECT_EQ(CheckModuleFile(file.string()), "Permission denied");
}

TEST(PrismplayInput, ATruncatedModuleIsToldFromANonModule) {
  TempFolder folder;
  std::vector<std::uint8_t> bytes = ShortMod(4, 8).Build();
  // The header and its signature are whole; the pattern data is cut.
  bytes.resize(1'084 + 100);
  const fs::path file = folder.Write("cut.mod", bytes);
  EXPECT_FALSE(CheckModuleFile(file.string()));
  EXPECT_EQ(OpenModule(file.string(), platform::ClockKind::kVirtual), LoadResultMessage(2));
}

struct OutputCase {
  const char* name;
  const char* out;  // in the folder; "@module" is the module itself
  bool force;
  const char* reason;  // nothing: fine
};

const OutputCase kOutputCases[] = {
    {"New", "new.wav", false, nullptr},
    {"ExistingNeedsForce", "old.wav", false, "it exists already (--force replaces it)"},
    {"ExistingWithForce", "old.wav", true, nullptr},
    {"TheModuleItself", "@module", true, "@module itself; it stays as it is"},
    {"ADirectory", "dir.flac", true, "Is a directory"},
    {"AMissingFolder", "none/x.wav", false, "No such file or directory"},
    {"AFileAsFolder", "old.wav/x.wav", false, "Not a directory"},
    {"AnUnknownEnding", "x.mp3", false, "no sound format has this ending"},
    {"ADevice", "/dev/null", false, nullptr},
};

class PrismplayOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(PrismplayOutput, IsCheckedBeforeAnyWork) {
  TempFolder folder;
  const fs::path module = folder.Write("song.mod", ShortMod(4, 8).Build());
  folder.Write("old.wav", Text("keep me"));
  fs::create_directory(folder.path() / "dir.flac");
  const std::string wanted = GetParam().out;
  const std::string out = wanted == "@module"       ? module.string()
                          : wanted.starts_with("/") ? wanted
                                                    : (folder.path() / wanted).string();
  const auto problem = CheckOutputFile(out, {module.string()}, GetParam().force);
  if (GetParam().reason == nullptr) {
    EXPECT_FALSE(problem) << *problem;
  } else {
    ASSERT_TRUE(problem);
    std::string reason = GetParam().reason;
    if (reason.starts_with("@module")) reason = module.string() + reason.substr(7);
    EXPECT_NE(problem->find(reason), std::string::npos) << *problem;
  }
  std::ifstream kept(folder.path() / "old.wav");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

INSTANTIATE_TEST_SUITE_P(Cases, PrismplayOutput, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrismplayOutput, AWavLongerThanItsSizesCanSayIsRefused) {
  const host::SoundFormat wav16 = *host::SoundFormatFor("x.wav");
  EXPECT_FALSE(CheckOutputLength(wav16, 3600, 44'100));
  // 4 bytes a frame: 24,347 s at 44,100 Hz fill 4 GB.
  EXPECT_FALSE(CheckOutputLength(wav16, 24'340, 44'100));
  const auto too_long = CheckOutputLength(wav16, 24'400, 44'100);
  ASSERT_TRUE(too_long);
  EXPECT_NE(too_long->find("24347 s"), std::string::npos) << *too_long;
  EXPECT_TRUE(CheckOutputLength(*host::SoundFormatFor("x.float.wav"), 12'200, 44'100));
  EXPECT_FALSE(CheckOutputLength(*host::SoundFormatFor("x.flac"), 86'400, 192'000));
}

TEST(PrismplaySoundFile, FormatsByEnding) {
  struct Case {
    const char* name;
    int format;
  };
  const Case cases[] = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},     {"a.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"a.24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},  {"a.float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},   {"a.24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},     {"a.oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  TempFolder folder;
  const std::vector<std::int16_t> frames(2 * 4410, 1000);
  for (const Case& c : cases) {
    const auto format = host::SoundFormatFor(c.name);
    ASSERT_TRUE(format) << c.name;
    EXPECT_EQ(format->sndfile_format, c.format) << c.name;
    // Each one written and read back through libsndfile.
    const fs::path path = folder.path() / c.name;
    host::SoundFile file;
    ASSERT_TRUE(file.Open(path, *format, 44'100, false)) << file.error();
    ASSERT_TRUE(file.Write(frames.data(), 4410));
    ASSERT_TRUE(file.Commit()) << file.error();
    SF_INFO info{};
    SNDFILE* read = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(read, nullptr) << c.name;
    EXPECT_EQ(info.frames, 4410) << c.name;
    EXPECT_EQ(info.channels, 2);
    sf_close(read);
    fs::remove(path);
  }
  EXPECT_FALSE(host::SoundFormatFor("a.mp3"));
  EXPECT_FALSE(host::SoundFormatFor("wav"));
}

// Long writes go out up to a page boundary of the file and the rest waits
// for the next one: short and long pieces in turn, in every format, have
// to come back complete and in their order.
TEST(PrismplaySoundFile, LongAndShortWritesKeepEveryFrameInOrder) {
  const std::size_t pieces[] = {100, 20'000, host::SoundFile::kGatherFrames, 3, 300'000, 17'001, 1, 16'385};
  std::vector<std::int16_t> frames;
  for (const std::size_t piece : pieces) {
    for (std::size_t i = 0; i < piece; ++i) {
      // Left counts the frames, right counts down, both wrapping in 16 bits.
      const auto n = static_cast<std::uint16_t>(frames.size() / 2);
      frames.push_back(static_cast<std::int16_t>(n));
      frames.push_back(static_cast<std::int16_t>(~n));
    }
  }
  TempFolder folder;
  for (const char* name : {"a.wav", "a.24.wav", "a.float.wav", "a.flac"}) {
    const fs::path path = folder.path() / name;
    host::SoundFile file;
    ASSERT_TRUE(file.Open(path, *host::SoundFormatFor(path), 44'100, false)) << file.error();
    std::size_t at = 0;
    for (const std::size_t piece : pieces) {
      ASSERT_TRUE(file.Write(frames.data() + 2 * at, piece)) << name;
      at += piece;
    }
    ASSERT_TRUE(file.Commit()) << file.error();
    SF_INFO info{};
    SNDFILE* read = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(read, nullptr) << name;
    std::vector<std::int16_t> back(frames.size() + 2);
    EXPECT_EQ(sf_readf_short(read, back.data(), static_cast<sf_count_t>(at + 1)), static_cast<sf_count_t>(at)) << name;
    sf_close(read);
    back.resize(frames.size());
    EXPECT_TRUE(back == frames) << name;
    fs::remove(path);
  }
}

TEST(PrismplaySoundFile, OnlyACompleteFileTakesTheTargetsName) {
  TempFolder folder;
  const fs::path target = folder.path() / "out.flac";
  const std::vector<std::int16_t> frames(2 * 100, 0);
  {
    host::SoundFile file;
    ASSERT_TRUE(file.Open(target, *host::SoundFormatFor(target), 44'100, false));
    ASSERT_TRUE(file.Write(frames.data(), 100));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(file.temporary_path()));
    // Abandoned without a commit: nothing stays under either name.
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));

  // A file that appeared at the target meanwhile stays without --force.
  host::SoundFile late;
  ASSERT_TRUE(late.Open(target, *host::SoundFormatFor(target), 44'100, false));
  folder.Write("out.flac", Text("someone else's"));
  EXPECT_FALSE(late.Commit());
  EXPECT_EQ(fs::file_size(target), 14u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator{}), 1);
}

TEST(PrismplaySoundFile, AFailedWriteStopsAtOnceWithTheReason) {
  host::SoundFile file;
  const std::vector<std::int16_t> frames(2 * 65'536, 0);
  // /dev/full takes the header only into its nothing, so the open or the
  // first write fails, with the system's reason.
  bool failed = !file.Open("/dev/full", *host::SoundFormatFor("x.wav"), 44'100, false);
  if (!failed) failed = !file.Write(frames.data(), 65'536);
  ASSERT_TRUE(failed);
  EXPECT_EQ(file.error(), "No space left on device");
  EXPECT_FALSE(file.Write(frames.data(), 1));
}

}  // namespace
}  // namespace prism::prismplay
