// prismplay's command line, its keys and its load messages.
#include <gtest/gtest.h>

#include "apps/prismplay/module_session.h"
#include "apps/prismplay/play_options.h"
#include "apps/prismplay/terminal_keys.h"

namespace prism::prismplay {
namespace {

// Checks how prismplay turns argument lists into options, terminal bytes into key presses and load
// results into messages. The option tests parse a list and look either at the options or at the
// error text, and two of them go on to the channel mask derived from the options. The key tests
// first decode single sequences and then walk a buffer holding several. The message tests cover
// the result codes 1 to 5 and a path that does not exist.
ParsedOptions Parse(std::vector<std::string> arguments) { return ParsePlayOptions(arguments); }

TEST(PrismplayOptions, DefaultsAndEveryOption) {
  const ParsedOptions plain = Parse({"song.xm"});
  // ASSERT ends the test here when parsing failed, before the empty optional is dereferenced.
  ASSERT_TRUE(plain.options);
  EXPECT_EQ(plain.options->files, std::vector<std::string>{"song.xm"});
  EXPECT_EQ(plain.options->rate_hz, 44'100u);
  EXPECT_EQ(plain.options->loops, 1u);
  EXPECT_EQ(plain.options->amplification, 255);
  EXPECT_EQ(plain.options->spread, 36);
  EXPECT_FALSE(plain.options->out_file);

  const ParsedOptions all = Parse({"--wav", "out.wav", "--rate", "48000", "--loops", "3", "--seconds", "12.5",
                                   "--info", "--rows", "--mute", "0,3,31", "--start-order", "4",
                                   "--amplification", "0", "--spread", "-128", "--card-timer", "m.s3m"});
  ASSERT_TRUE(all.options) << all.error;
  const PlayOptions& o = *all.options;
  EXPECT_EQ(*o.out_file, "out.wav");
  EXPECT_EQ(o.rate_hz, 48'000u);
  EXPECT_EQ(o.loops, 3u);
  EXPECT_DOUBLE_EQ(*o.seconds, 12.5);
  EXPECT_TRUE(o.info);
  EXPECT_TRUE(o.rows);
  EXPECT_EQ(o.muted, (std::vector<std::uint8_t>{0, 3, 31}));
  EXPECT_EQ(o.start_order, 4);
  EXPECT_EQ(o.amplification, 0);
  EXPECT_EQ(o.spread, -128);
  EXPECT_TRUE(o.card_timer);
  // One bit stands for each channel, lowest first. Muting 0, 3 and 31 clears bits of value 1, 8
  // and 1 << 31, which leaves 0x7FFFFFF6.
  EXPECT_EQ(AudibleChannels(o), 0xFFFF'FFFFu & ~1u & ~8u & ~(1u << 31));
}

TEST(PrismplayOptions, SoloHearsOneChannel) {
  const ParsedOptions solo = Parse({"--solo", "5", "--mute", "5", "a.mod"});
  ASSERT_TRUE(solo.options);
  // Solo wins over mute: channel 5 is in both options and is still the one bit set.
  EXPECT_EQ(AudibleChannels(*solo.options), 1u << 5);
}

TEST(PrismplayOptions, BadCommandLinesSayWhy) {
  // Several entries sit just past a limit: channel 32 after 31, amplification 256 after 255.
  // Others are wrong in combination, such as two modules for one output file, or zero loops with a
  // file to render, which live play accepts.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--out", "x.wav", "a.mod", "b.mod"},
      {"--wav"},
      {"--rate", "100", "a.mod"},
      {"--loops", "0", "--out", "x.wav", "a.mod"},
      {"--loops", "255", "a.mod"},
      {"--seconds", "-1", "a.mod"},
      {"--mute", "1,,2", "a.mod"},
      {"--mute", "32", "a.mod"},
      {"--solo", "x", "a.mod"},
      {"--spread", "200", "a.mod"},
      {"--amplification", "256", "a.mod"},
      {"--start-order", "300", "a.mod"},
      {"--frobnicate", "a.mod"},
  };
  for (const auto& arguments : bad) {
    const ParsedOptions parsed = ParsePlayOptions(arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.error.empty());
  }
  // Help parses without a module file, although the empty command line above is an error.
  EXPECT_TRUE(Parse({"--help"}).options);
  // --version, like --help, needs no module file.
  const ParsedOptions version = Parse({"--version"});
  ASSERT_TRUE(version.options) << version.error;
  EXPECT_TRUE(version.options->version);
}

TEST(PrismplayKeys, TerminalBytesToKeys) {
  struct Case {
    std::vector<unsigned char> bytes;
    // Empty when the bytes mean no key.
    std::optional<PlayKey> key;
    // Counted from zero, so '1' is channel 0, '9' is 8 and '0' stands for the tenth, 9. Keys that
    // name no channel give 0.
    int channel;
  };
  const std::vector<Case> cases = {
      {{' '}, PlayKey::kPause, 0},         {{0x1B, '[', 'C'}, PlayKey::kNextOrder, 0},
      {{0x1B, '[', 'D'}, PlayKey::kPreviousOrder, 0}, {{0x1B}, PlayKey::kQuit, 0},
      {{'q'}, PlayKey::kQuit, 0},          {{'1'}, PlayKey::kMute, 0},
      {{'9'}, PlayKey::kMute, 8},          {{'0'}, PlayKey::kMute, 9},
      {{'+'}, PlayKey::kLouder, 0},        {{'-'}, PlayKey::kQuieter, 0},
      {{'z'}, std::nullopt, 0},            {{0x1B, '[', 'Z'}, std::nullopt, 0},
      {{0x1B, '[', 'A'}, PlayKey::kCursorUp, 0},  {{0x1B, '[', 'B'}, PlayKey::kCursorDown, 0},
      {{0x1B, '[', '1', ';', '2', 'C'}, PlayKey::kSeekForward, 0},
      {{0x1B, '[', '1', ';', '2', 'D'}, PlayKey::kSeekBack, 0},
      {{0x1B, '[', '6', '~'}, PlayKey::kNextFile, 0}, {{0x1B, '[', '5', '~'}, PlayKey::kPreviousFile, 0},
      {{'n'}, PlayKey::kNextFile, 0},      {{'p'}, PlayKey::kPreviousFile, 0},
      {{'m'}, PlayKey::kMuteCursor, 0},    {{'s'}, PlayKey::kSoloCursor, 0},
      {{'\t'}, PlayKey::kCursorDown, 0},   {{'i'}, PlayKey::kInfo, 0},
  };
  for (const Case& c : cases) {
    // The length matters: a lone 0x1B quits, while the same byte followed by more starts a cursor
    // or paging sequence.
    const auto press = KeyOfBytes(c.bytes.data(), static_cast<int>(c.bytes.size()));
    // Both sides must agree on having a key, which makes the dereference of c.key below valid.
    ASSERT_EQ(press.has_value(), c.key.has_value());
    if (press) {
      EXPECT_EQ(press->key, *c.key);
      EXPECT_EQ(press->channel, c.channel);
    }
  }
}

TEST(PrismplayKeys, SeveralKeysInOneReadAreTakenInTurn) {
  // Down, down, s, Shift+Right, an unknown sequence, application-mode up, q.
  const std::string bytes = "\x1b[B\x1b[Bs\x1b[1;2C\x1b[15~\x1bOAq";
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int at = 0;
  std::vector<std::optional<PlayKey>> keys;
  while (at < static_cast<int>(bytes.size())) {
    int used = 0;
    const auto press = FirstKey(data + at, static_cast<int>(bytes.size()) - at, used);
    // Every step has to consume something, even for an unknown sequence, or this loop would not
    // end.
    ASSERT_GT(used, 0);
    at += used;
    // An unknown sequence leaves one empty entry. It must be consumed whole: the '1' inside ESC [
    // 1 5 ~ would otherwise be taken as a mute key.
    keys.push_back(press ? std::optional(press->key) : std::nullopt);
  }
  const std::vector<std::optional<PlayKey>> expected = {PlayKey::kCursorDown, PlayKey::kCursorDown,
                                                        PlayKey::kSoloCursor, PlayKey::kSeekForward,
                                                        std::nullopt,         PlayKey::kCursorUp,
                                                        PlayKey::kQuit};
  EXPECT_EQ(keys, expected);
}

TEST(PrismplayMessages, EveryLoadResultHasItsReason) {
  EXPECT_EQ(LoadResultMessage(1), "cannot open the file");
  EXPECT_EQ(LoadResultMessage(4), "not a MOD, S3M or XM module");
  EXPECT_EQ(LoadResultMessage(5), "XM version too old");
  for (std::uint8_t result = 1; result <= 5; ++result) EXPECT_FALSE(LoadResultMessage(result).empty());
}

TEST(PrismplayMessages, AMissingFileFailsToOpen) {
  const auto error = OpenModule("/nonexistent/song.mod", platform::ClockKind::kVirtual);
  ASSERT_TRUE(error);
  // This is the system's own wording for a missing file, more exact than the general message for
  // load result 1.
  EXPECT_EQ(*error, "No such file or directory");
}

}  // namespace
}  // namespace prism::prismplay
