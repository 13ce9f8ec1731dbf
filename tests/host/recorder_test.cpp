// The headless recorder, fed test patterns drawn through the real VGA
// interface: the frames, their number and timing, and the sound track.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/clocked_device.h"
#include "platform/dos.h"
#include "platform/host/headless/child_process.h"
#include "platform/host/hosts.h"
#include "platform/interrupts.h"
#include "platform/keyboard_ports.h"
#include "platform/machine.h"
#include "platform/pic_ports.h"
#include "platform/port_bus.h"
#include "platform/text_font.h"
#include "platform/video_memory.h"
#include "platform/vga_ports.h"

namespace prism::host {
namespace {

namespace fs = std::filesystem;
using platform::kPitInputHz;
using platform::Ticks;

// --- the pattern program ---------------------------------------------------

constexpr std::uint16_t kLineBytes = 80;
constexpr std::uint16_t kSecondPage = 32'000;

struct Colour6 {
  std::uint8_t r, g, b;
};
std::uint8_t Widen(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

void SetUnchained400LineMode() {
  platform::Registers regs;
  regs.ax = 0x0013;
  platform::Int10(regs);
  platform::Out16(platform::kSequencerIndex, 0x0604);  // chain-4 off
  platform::Out16(platform::kCrtcIndex, 0x4009);       // one line per row: 400 lines
  platform::Out16(platform::kCrtcIndex, 0x0014);       // doubleword addressing off
  platform::Out16(platform::kCrtcIndex, 0xE317);       // byte addressing
}

// The show's ramps: red at 0, green at 64, blue at 128.
void LoadRampPalette() {
  platform::Out8(platform::kDacWriteIndex, 0);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 64; ++i) {
      for (int k = 0; k < 3; ++k) platform::Out8(platform::kDacData, static_cast<std::uint8_t>(k == c ? i : 0));
    }
  }
}

std::uint8_t SplitIndex(int line, Colour6 c) {
  switch (line % 3) {
    case 0: return c.r;
    case 1: return static_cast<std::uint8_t>(64 + c.g);
    default: return static_cast<std::uint8_t>(128 + c.b);
  }
}

// Colour-split lines first..first + count of one colour over the columns of
// the byte range [first_byte, end_byte) of each line (4 pixels a byte).
void FillSplit(std::uint16_t page, int first_line, int count, int first_byte, int end_byte, Colour6 colour) {
  platform::Out16(platform::kSequencerIndex, (0x0F << 8) | platform::kSeqMapMask);
  for (int line = first_line; line < first_line + count; ++line) {
    for (int b = first_byte; b < end_byte; ++b) {
      platform::VideoCard().Write8(static_cast<std::uint16_t>(page + line * kLineBytes + b), SplitIndex(line, colour));
    }
  }
}

void Flip(std::uint16_t offset) {
  platform::Out16(platform::kCrtcIndex, static_cast<std::uint16_t>((offset & 0xFF00) | platform::kCrtcStartHigh));
  platform::Out16(platform::kCrtcIndex, static_cast<std::uint16_t>(((offset & 0xFF) << 8) | platform::kCrtcStartLow));
}

void IdleUntil(Ticks t) {
  while (platform::TheMachine().Now() < t) platform::Idle();
}

// Four quadrants on the first page, one colour on the second.
constexpr Colour6 kTopLeft{63, 32, 0}, kTopRight{0, 16, 63}, kBottomLeft{10, 63, 30}, kBottomRight{40, 0, 40};
constexpr Colour6 kSecond{20, 40, 60};

struct PatternRun {
  Ticks first_flip = 0;
  Ticks second_flip = 0;
  Ticks end = 0;
};

// Draws the quadrants, shows them, waits 0.4 s, shows the second page,
// waits until end (the first timer interrupt from then on); a few plain
// flips on the way.
void PatternProgram(PatternRun& run, int exit_code, Ticks end = kPitInputHz) {
  SetUnchained400LineMode();
  LoadRampPalette();
  FillSplit(0, 0, 200, 0, 40, kTopLeft);
  FillSplit(0, 0, 200, 40, 80, kTopRight);
  FillSplit(0, 200, 200, 0, 40, kBottomLeft);
  FillSplit(0, 200, 200, 40, 80, kBottomRight);
  FillSplit(kSecondPage, 0, 400, 0, 80, kSecond);
  run.first_flip = platform::TheMachine().Now();
  Flip(0);
  Flip(0);
  IdleUntil(kPitInputHz * 4 / 10);
  run.second_flip = platform::TheMachine().Now();
  Flip(kSecondPage);
  IdleUntil(end);
  run.end = platform::TheMachine().Now();
  if (exit_code != 0) platform::EndProgram(exit_code);
}

// A sound device: silence until start, then a 1 kHz tone, made at its own
// rate in step with machine time as a card mixes.
class ToneDevice : public platform::ClockedDevice {
 public:
  ToneDevice(std::uint32_t rate_hz, Ticks start) : rate_hz_(rate_hz), start_(start) {}
  Ticks NextEventTime() const override { return platform::kNever; }
  void RunUntil(Ticks now) override {
    const std::uint64_t due = now * rate_hz_ / kPitInputHz;
    const std::uint64_t start_frame = start_ * rate_hz_ / kPitInputHz;
    std::vector<std::int16_t> frames;
    for (; made_ < due; ++made_) {
      std::int16_t v = 0;
      if (made_ > start_frame) {
        v = static_cast<std::int16_t>(std::lround(10000.0 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(made_ - start_frame) / rate_hz_)));
      }
      frames.push_back(v);
      frames.push_back(v);
    }
    platform::TheMachine().Audio().Append(rate_hz_, frames.data(), frames.size() / 2);
  }

 private:
  std::uint32_t rate_hz_;
  Ticks start_;
  std::uint64_t made_ = 0;
};

// --- reading the results ---------------------------------------------------

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<std::uint8_t, 3> At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

std::optional<Picture> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

std::array<std::uint8_t, 3> Rgb(Colour6 c) { return {Widen(c.r), Widen(c.g), Widen(c.b)}; }

// Left channel of a 16-bit stereo WAV file, and its frame count.
struct Sound {
  std::uint32_t rate_hz = 0;
  std::vector<std::int16_t> left;
};

std::optional<Sound> ReadWav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF" || std::string(bytes.data() + 36, 4) != "data") return std::nullopt;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  Sound sound;
  sound.rate_hz = u32(24);
  const std::uint32_t data_bytes = u32(40);
  if (data_bytes != bytes.size() - 44) return std::nullopt;
  for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4) {
    sound.left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8)));
  }
  return sound;
}

// The last refresh at or before t.
std::uint64_t RefreshesBy(Ticks t) {
  std::uint64_t k = t * 70 / kPitInputHz;
  while ((k + 1) * kPitInputHz <= t * 70) ++k;
  return k;
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prism-recorder-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    // The recorder's own temporary files go into a folder of this test, so
    // that their removal can be checked.
    temp_ = directory_ / "tmp";
    fs::create_directory(temp_);
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
    ::setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    if (old_tmpdir_) {
      ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::error_code error;
    if (std::getenv("PRISM_KEEP") == nullptr) fs::remove_all(directory_, error);
  }
  // The machine's own card (at the default ULTRASND) makes silence; the
  // tone tests put a device of their own in its place.
  platform::MachineSettings Settings(bool card = true) const {
    platform::MachineSettings settings;
    if (!card) settings.ultrasnd = "none";
    settings.dos_directory = directory_;
    settings.console = [](std::string_view) {};
    return settings;
  }
  bool TempIsEmpty() const { return fs::is_empty(temp_); }

  fs::path directory_;
  fs::path temp_;
  std::optional<std::string> old_tmpdir_;
};

TEST_F(RecorderTest, FramesShowThePagesAtTheirTimesWithTheSoundBeside) {
  struct Case {
    bool raw_lines;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.raw_lines ? "raw lines" : "blended");
    const fs::path frames = directory_ / (c.raw_lines ? "raw" : "blended");
    RecordOptions options;
    options.frames_dir = frames;
    options.raw_lines = c.raw_lines;
    options.show_progress = false;
    PatternRun run;
    const int code = RunRecording(Settings(), options, [&] { PatternProgram(run, 0); });
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(platform::MachineIsRunning());

    // One frame per refresh up to the end of the program (the first timer
    // interrupt after 1 s).
    const std::uint64_t count = RefreshesBy(run.end);
    EXPECT_GE(count, 70u);
    char name[32];
    for (std::uint64_t k = 1; k <= count + 1; ++k) {
      std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(k));
      ASSERT_EQ(fs::exists(frames / name), k <= count) << name;
    }

    // The flips: frames up to the second flip show the quadrants, after it
    // the second page.
    const std::uint64_t last_first_page = RefreshesBy(run.second_flip);
    for (const std::uint64_t k : {std::uint64_t{1}, last_first_page / 2, last_first_page, last_first_page + 1, count}) {
      SCOPED_TRACE(k);
      std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(k));
      const auto picture = ReadPng(frames / name);
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->width, 1280);
      ASSERT_EQ(picture->height, 960);
      if (!c.raw_lines) {
        if (k <= last_first_page) {
          EXPECT_EQ(picture->At(320, 240), Rgb(kTopLeft));
          EXPECT_EQ(picture->At(960, 240), Rgb(kTopRight));
          EXPECT_EQ(picture->At(320, 720), Rgb(kBottomLeft));
          EXPECT_EQ(picture->At(960, 720), Rgb(kBottomRight));
          // The edge between the halves is sharp: columns are not mixed.
          EXPECT_EQ(picture->At(639, 100), Rgb(kTopLeft));
          EXPECT_EQ(picture->At(640, 100), Rgb(kTopRight));
        } else {
          EXPECT_EQ(picture->At(640, 480), Rgb(kSecond));
          EXPECT_EQ(picture->At(5, 100), Rgb(kSecond));
        }
      } else {
        // Row 240 shows line 100 (green), row 242 line 101 (blue), row 245
        // line 102 (red).
        const Colour6 shown = k <= last_first_page ? kTopLeft : kSecond;
        EXPECT_EQ(picture->At(320, 240), (std::array<std::uint8_t, 3>{0, Widen(shown.g), 0}));
        EXPECT_EQ(picture->At(320, 242), (std::array<std::uint8_t, 3>{0, 0, Widen(shown.b)}));
        EXPECT_EQ(picture->At(320, 245), (std::array<std::uint8_t, 3>{Widen(shown.r), 0, 0}));
      }
    }

    // The sound track beside the frames lasts exactly the machine time.
    const auto sound = ReadWav(frames / "audio.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate_hz, 44'100u);
    EXPECT_EQ(sound->left.size(), run.end * 44'100 / kPitInputHz);
    for (const std::int16_t v : sound->left) ASSERT_EQ(v, 0);
  }
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(RecorderTest, SoundFromTheMachineLandsAtItsMachineTime) {
  // A card at 19,293 Hz (the GF1 with 32 voices) that starts 0.25 s in.
  const Ticks tone_start = kPitInputHz / 4;
  ToneDevice tone(19'293, tone_start);
  RecordOptions options;
  options.frames_dir = directory_ / "frames";
  options.show_progress = false;
  PatternRun run;
  const int code = RunRecording(Settings(false), options, [&] {
    platform::TheMachine().AddClockedDevice(&tone);
    PatternProgram(run, 0);
    platform::TheMachine().RemoveClockedDevice(&tone);
  });
  ASSERT_EQ(code, 0);
  const auto sound = ReadWav(directory_ / "frames" / "audio.wav");
  ASSERT_TRUE(sound);
  ASSERT_EQ(sound->left.size(), run.end * 44'100 / kPitInputHz);
  std::size_t onset = 0;
  while (onset < sound->left.size() && std::abs(sound->left[onset]) < 200) ++onset;
  const std::size_t expected = tone_start * 44'100 / kPitInputHz;
  // The machine's own card joins at boot, ahead of the recorder's refresh
  // clock, so its sound up to a refresh is there at that refresh. A device
  // that joins later, like this one, runs after the clock in each step: its
  // sound reaches the recorder one refresh (630 frames) late.
  EXPECT_GE(onset, expected + 630 - 3);
  EXPECT_LE(onset, expected + 630 + 3);
  // The tone keeps its pitch: 1 kHz is 2,000 sign changes a second.
  int crossings = 0;
  for (std::size_t i = 22'050 + 1; i < 22'050 + 22'050; ++i) crossings += (sound->left[i - 1] < 0) != (sound->left[i] < 0);
  EXPECT_NEAR(crossings, 1000, 2);
}

TEST_F(RecorderTest, ReturnsTheProgramsExitCode) {
  RecordOptions options;
  options.frames_dir = directory_ / "frames";
  options.show_progress = false;
  PatternRun run;
  EXPECT_EQ(RunRecording(Settings(), options, [&] { PatternProgram(run, 3); }), 3);
  EXPECT_FALSE(platform::MachineIsRunning());
  EXPECT_TRUE(fs::exists(directory_ / "frames" / "frame-000070.png"));
}

TEST_F(RecorderTest, RefusesWhatItCannotRecord) {
  bool ran = false;
  const auto program = [&] { ran = true; };
  struct Case {
    const char* what;
    RecordOptions options;
  };
  RecordOptions nothing;
  RecordOptions bad_extension;
  bad_extension.video_file = directory_ / "show.avi";
  RecordOptions missing_folder;
  missing_folder.video_file = directory_ / "no-such-folder" / "show.mkv";
  RecordOptions unwritable_frames;
  unwritable_frames.frames_dir = "/proc/prism-cannot-be-here";
  for (const Case& c : {Case{"nothing to record", nothing}, Case{"unknown container", bad_extension},
                        Case{"video into a missing folder", missing_folder},
                        Case{"frames folder that cannot be made", unwritable_frames}}) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunRecording(Settings(), c.options, program), kHostErrorExitCode);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("prism: "), std::string::npos);
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(TempIsEmpty());
}

// The text screens reach the recording: what DOS writes is drawn through
// the console font, and the closing screen stays for its hold after the
// program's end.
TEST_F(RecorderTest, TextScreensAreRecordedAndTheClosingOneHeld) {
  RecordOptions options;
  options.frames_dir = directory_ / "frames";
  options.show_progress = false;
  platform::MachineSettings settings = Settings();
  auto font = std::make_shared<platform::TextFont>();
  for (auto& glyph : font->glyphs) glyph.fill(0xFF);
  font->glyphs[' '] = {};
  settings.text_font = font;
  settings.closing_text_hold = kPitInputHz / 2;
  ASSERT_EQ(RunRecording(settings, options, [] { platform::DosWriteText("ZAP!\r\n"); }), 0);
  // Half a second of machine time after the text: 35 refreshes.
  EXPECT_TRUE(fs::exists(directory_ / "frames" / "frame-000035.png"));
  EXPECT_FALSE(fs::exists(directory_ / "frames" / "frame-000036.png"));
  const auto last = ReadPng(directory_ / "frames" / "frame-000035.png");
  ASSERT_TRUE(last);
  // Four full cells of light grey at the top left (the text screen's 8 x 16
  // dots are 16 x 38.4 pixels of a 1280 x 960 picture), black after them.
  const std::array<std::uint8_t, 3> grey = {Widen(42), Widen(42), Widen(42)};
  EXPECT_EQ(last->At(4 * 16 - 2, 20), grey);
  EXPECT_EQ(last->At(4 * 16 + 2, 20), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

// Nothing of the user's is lost: an existing file, read-only or not, and
// a directory in the recording's place survive a refused run, and a run
// that fails after rendering leaves the earlier file as it was.
TEST_F(RecorderTest, ExistingOutputsSurviveRefusedAndFailedRuns) {
  const fs::path file = directory_ / "out.mkv";
  std::ofstream(file) << "earlier";
  fs::permissions(file, fs::perms::owner_read);
  const fs::path folder = directory_ / "folder.mkv";
  fs::create_directory(folder);
  const fs::path frames = directory_ / "frames";
  fs::create_directory(frames);
  std::ofstream(frames / "frame-000001.png") << "earlier";
  struct Case {
    const char* what;
    RecordOptions options;
    const char* reason;
  };
  RecordOptions onto_file;
  onto_file.video_file = file;
  RecordOptions onto_folder;
  onto_folder.video_file = folder;
  onto_folder.replace_existing = true;
  RecordOptions onto_frames;
  onto_frames.frames_dir = frames;
  bool ran = false;
  for (const Case& c : {Case{"an existing file", onto_file, "--force"}, Case{"a directory", onto_folder, "directory"},
                        Case{"earlier frames", onto_frames, "--force"}}) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunRecording(Settings(), c.options, [&] { ran = true; }), kHostErrorExitCode);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  EXPECT_FALSE(ran) << "refused before any work";

  // An encoder that takes every frame and then fails.
  const fs::path programs = directory_ / "programs";
  fs::create_directory(programs);
  std::ofstream(programs / "ffmpeg") << "#!/bin/sh\ncat > /dev/null\nexit 1\n";
  fs::permissions(programs / "ffmpeg", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", programs.c_str(), 1);
  RecordOptions forced = onto_file;
  forced.replace_existing = true;
  forced.show_progress = false;
  testing::internal::CaptureStderr();
  const int code = RunRecording(Settings(), forced, [&] { ran = true; });
  testing::internal::GetCapturedStderr();
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(code, kHostErrorExitCode);
  EXPECT_TRUE(ran);

  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "earlier");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(fs::file_size(frames / "frame-000001.png"), 7u);
  // Nothing of the run is left beside the outputs or in the temporary folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.mkv", "frames", "out.mkv", "programs", "tmp"}));
  EXPECT_TRUE(TempIsEmpty());
}

// --fps in a recording: flips are paced to N a second of machine time while
// the video keeps a frame per 70 Hz refresh, so at 35 each picture is held
// two refreshes and the video's length stays the machine time's.
TEST_F(RecorderTest, FpsPacesFlipsWhileTheVideoKeepsItsRefreshes) {
  std::vector<std::size_t> frame_counts;
  for (const std::uint32_t fps : {70u, 35u}) {
    SCOPED_TRACE(fps);
    RecordOptions options;
    options.frames_dir = directory_ / ("frames-" + std::to_string(fps));
    options.show_progress = false;
    options.fps = fps;
    std::vector<Ticks> flips;
    ASSERT_EQ(RunRecording(Settings(), options,
                           [&] {
                             SetUnchained400LineMode();
                             for (int i = 0; i < 8; ++i) {
                               Flip(i % 2 == 0 ? 0 : kSecondPage);
                               flips.push_back(platform::TheMachine().Now());
                             }
                             IdleUntil(kPitInputHz / 2);
                           }),
              0);
    for (std::size_t i = 1; i < flips.size(); ++i) {
      EXPECT_EQ(RefreshesBy(flips[i]) - RefreshesBy(flips[i - 1]), 70 / fps) << i;
    }
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(*options.frames_dir)) count += entry.path().extension() == ".png";
    frame_counts.push_back(count);
  }
  // The same machine time, the same number of video frames.
  EXPECT_EQ(frame_counts[0], frame_counts[1]);
  EXPECT_GE(frame_counts[0], 35u);
}

TEST_F(RecorderTest, WithoutFfmpegVideoIsAHostError) {
  const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (directory_ / "no-programs-here").c_str(), 1);
  RecordOptions options;
  options.video_file = directory_ / "show.mkv";
  testing::internal::CaptureStderr();
  bool ran = false;
  const int code = RunRecording(Settings(), options, [&] { ran = true; });
  const std::string message = testing::internal::GetCapturedStderr();
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(code, kHostErrorExitCode);
  EXPECT_NE(message.find("ffmpeg"), std::string::npos);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(fs::exists(directory_ / "show.mkv"));
  EXPECT_TRUE(TempIsEmpty());
}

// A keyboard handler of the program's own: it keeps the last scan code.
std::atomic<int> g_last_scan_code{-1};
void RememberScanCode() {
  g_last_scan_code.store(platform::In8(platform::kKeyboardData));
  platform::Out8(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
}

TEST_F(RecorderTest, FirstInterruptAsksTheProgramToLeaveWithEscape) {
  RecordOptions options;
  options.frames_dir = directory_ / "frames";
  options.show_progress = false;
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  Ticks left_at = 0;
  testing::internal::CaptureStderr();
  const int code = RunRecording(Settings(), options, [&] {
    g_last_scan_code.store(-1);
    platform::DosSetVector(platform::kMasterVectorBase + platform::kKeyboardIrq, &RememberScanCode);
    IdleUntil(kPitInputHz / 2);
    // As if Ctrl-C was pressed in the terminal.
    ::raise(SIGINT);
    const Ticks asked = platform::TheMachine().Now();
    while (g_last_scan_code.load() != platform::kScanEscape && platform::TheMachine().Now() < asked + kPitInputHz) {
      platform::Idle();
    }
    left_at = platform::TheMachine().Now();
    EXPECT_EQ(g_last_scan_code.load(), platform::kScanEscape);
    // Escape stays down for a while, then is let go.
    IdleUntil(left_at + kPitInputHz / 2);
    EXPECT_EQ(g_last_scan_code.load(), platform::kScanEscape | platform::kScanBreakBit);
  });
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_NE(message.find("stopping"), std::string::npos) << message;
  // Escape came at the next refresh.
  EXPECT_LE(left_at, kPitInputHz / 2 + kPitInputHz / 70 + kPitInputHz / 18);
  // The recording ended normally, and the process's own handler is back.
  EXPECT_TRUE(fs::exists(directory_ / "frames" / "audio.wav"));
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// --- the video file --------------------------------------------------------

// Runs ffprobe on file and returns what it printed.
std::optional<std::string> Probe(const fs::path& ffprobe, const fs::path& output, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"-v", "error", "-o", output.string()});
  std::string error;
  auto process = ChildProcess::Start(ffprobe, arguments, false, error);
  if (!process || process->Wait() != 0) return std::nullopt;
  std::ifstream in(output);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(RecorderTest, VideoHasAFramePerRefreshAndSoundOfTheSameLength) {
  const auto ffprobe = FindProgram("ffprobe");
  if (!FindProgram("ffmpeg") || !ffprobe) GTEST_SKIP() << "ffmpeg is not installed";
  for (const char* file : {"show.mp4", "show.mkv"}) {
    SCOPED_TRACE(file);
    RecordOptions options;
    options.video_file = directory_ / file;
    options.show_progress = false;
    PatternRun run;
    ToneDevice tone(44'100, 0);
    ASSERT_EQ(RunRecording(Settings(false), options,
                           [&] {
                             platform::TheMachine().AddClockedDevice(&tone);
                             // Ends 0.99 s in: a refresh is 0.2 of the way
                             // by then, clear of rounding either way.
                             PatternProgram(run, 0, kPitInputHz * 95 / 100);
                             platform::TheMachine().RemoveClockedDevice(&tone);
                           }),
              0);
    ASSERT_TRUE(fs::exists(options.video_file.value()));
    EXPECT_TRUE(TempIsEmpty());
    const double seconds = static_cast<double>(run.end) / kPitInputHz;

    const fs::path report = directory_ / "probe.txt";
    const auto frames = Probe(*ffprobe, report,
                              {"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames,width,height",
                               "-of", "default=noprint_wrappers=1", options.video_file->string()});
    ASSERT_TRUE(frames);
    EXPECT_NE(frames->find("width=1280"), std::string::npos) << *frames;
    EXPECT_NE(frames->find("height=960"), std::string::npos) << *frames;
    const auto at = frames->find("nb_read_frames=");
    ASSERT_NE(at, std::string::npos) << *frames;
    // The screen at time 0, then one frame per refresh.
    const long count = std::stol(frames->substr(at + 15));
    EXPECT_EQ(static_cast<std::uint64_t>(count), RefreshesBy(run.end) + 1);
    EXPECT_NEAR(static_cast<double>(count), seconds * 70, 1.0);

    // Where each stream ends on the file's time line: mp4 gives start and
    // duration, Matroska the end itself (its DURATION tag).
    const auto streams = Probe(*ffprobe, report,
                               {"-show_entries", "stream=codec_type,start_time,duration:stream_tags=DURATION", "-of",
                                "compact", options.video_file->string()});
    ASSERT_TRUE(streams);
    struct StreamTimes {
      double start = 0, end = 0;
    };
    std::map<std::string, StreamTimes> times;
    std::istringstream lines(*streams);
    for (std::string line; std::getline(lines, line);) {
      std::map<std::string, std::string> fields;
      std::istringstream parts(line);
      for (std::string part; std::getline(parts, part, '|');) {
        const auto equals = part.find('=');
        if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
      }
      StreamTimes t;
      t.start = std::stod(fields["start_time"]);
      if (fields["duration"] != "N/A") {
        t.end = t.start + std::stod(fields["duration"]);
      } else {
        const std::string& d = fields["tag:DURATION"];
        t.end = std::stod(d.substr(0, 2)) * 3600 + std::stod(d.substr(3, 2)) * 60 + std::stod(d.substr(6));
      }
      times[fields["codec_type"]] = t;
    }
    ASSERT_EQ(times.count("video"), 1u) << *streams;
    ASSERT_EQ(times.count("audio"), 1u) << *streams;
    EXPECT_NEAR(times["video"].end - times["video"].start, seconds, 1.0 / 70) << *streams;
    EXPECT_NEAR(times["audio"].end, times["video"].end, 1.0 / 70) << *streams;
  }
}

}  // namespace
}  // namespace prism::host

// --- picture size and failed writes ------------------------------------------

namespace prism::host {
namespace {

TEST_F(RecorderTest, OtherSizesLetterboxTheFourByThreePicture) {
  struct Case {
    const char* name;
    int width, height;
    // Where the picture lies: its left and top edge and its size.
    int x, y, w, h;
  };
  for (const Case c : {Case{"wide", 800, 400, 133, 0, 533, 400}, Case{"tall", 400, 500, 0, 100, 400, 300},
                       Case{"exact", 640, 480, 0, 0, 640, 480}}) {
    SCOPED_TRACE(c.name);
    const fs::path frames = directory_ / c.name;
    RecordOptions options;
    options.frames_dir = frames;
    options.width = c.width;
    options.height = c.height;
    options.show_progress = false;
    PatternRun run;
    ASSERT_EQ(RunRecording(Settings(), options, [&] { PatternProgram(run, 0, kPitInputHz / 10); }), 0);
    const auto picture = ReadPng(frames / "frame-000001.png");
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, c.width);
    ASSERT_EQ(picture->height, c.height);
    const std::array<std::uint8_t, 3> black{0, 0, 0};
    // The quadrants at the corners of the picture area, black bars outside.
    EXPECT_EQ(picture->At(c.x + c.w / 8, c.y + c.h / 4), Rgb(kTopLeft));
    EXPECT_EQ(picture->At(c.x + c.w - 1 - c.w / 8, c.y + c.h - 1 - c.h / 4), Rgb(kBottomRight));
    if (c.x > 0) {
      EXPECT_EQ(picture->At(c.x - 1, c.height / 2), black);
      EXPECT_EQ(picture->At(c.x + c.w, c.height / 2), black);
    }
    if (c.y > 0) {
      EXPECT_EQ(picture->At(c.width / 2, c.y - 1), black);
      EXPECT_EQ(picture->At(c.width / 2, c.y + c.h), black);
    }
  }
}

// An output that cannot be written (here the full device, behind a name the
// recorder accepts) ends the recording at once, with the system's reason,
// instead of after the rest of the program.
TEST_F(RecorderTest, AWriteThatFailsStopsTheRecordingAtOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const bool have_ffmpeg = FindProgram("ffmpeg").has_value();
  struct Case {
    const char* name;
    bool video;
    // The file of the recording that is put on /dev/full.
    const char* full;
    bool needs_ffmpeg;
  };
  for (const Case c : {Case{"video file", true, "full.mkv", true}, Case{"sound beside the frames", false, "audio.wav", false},
                       Case{"a frame file", false, "frame-000003.png", false}}) {
    SCOPED_TRACE(c.name);
    if (c.needs_ffmpeg && !have_ffmpeg) continue;
    const fs::path folder = directory_ / c.name;
    fs::create_directories(folder);
    fs::create_symlink("/dev/full", folder / c.full);
    RecordOptions options;
    if (c.video) {
      options.video_file = folder / c.full;
    } else {
      options.frames_dir = folder;
    }
    options.show_progress = false;
    Ticks reached = 0;
    ::testing::internal::CaptureStderr();
    // Twenty seconds of program if nothing stopped it.
    const int code = RunRecording(Settings(), options, [&] {
      PatternRun run;
      PatternProgram(run, 0, kPitInputHz / 2);
      for (int second = 0; second < 20; ++second) {
        Flip(second % 2 == 0 ? kSecondPage : 0);
        IdleUntil(platform::TheMachine().Now() + kPitInputHz);
        reached = platform::TheMachine().Now();
      }
    });
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kHostErrorExitCode);
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_LT(reached, 5 * kPitInputHz) << "the program ran on after the write failed";
    EXPECT_TRUE(TempIsEmpty());
    // The device is still the device.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

}  // namespace
}  // namespace prism::host
