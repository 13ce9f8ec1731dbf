// Per-tick voice values: envelopes, key-off and fade-out, the pan envelope,
// auto-vibrato and the output volume.
#include <gtest/gtest.h>

#include <vector>

#include "player/card_access.h"
#include "player/envelope.h"
#include "player/note_pitch.h"
#include "player/pitch_tables.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/voice_passes.h"
#include "player/voice_tick.h"
#include "playback_fixture.h"

namespace prism::player::testing {
namespace {

// Fills the points in list order and starts Value at the first point's Y, so an envelope that is
// never ticked already shows its opening value. The arrays are indexed without a check, so a list
// must stay within twelve points.
ChannelEnvelope Envelope(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> points,
                         std::uint8_t flags = kEnvelopeOn) {
  ChannelEnvelope envelope;
  envelope.Flags = flags;
  std::uint8_t i = 0;
  for (const auto& [x, y] : points) {
    envelope.X[i] = x;
    envelope.Y[i] = y;
    ++i;
  }
  envelope.Points = i;
  envelope.Value = envelope.Y[0];
  return envelope;
}

// Takes the envelope by value: the caller's copy does not move, and a second call starts again
// from the same position. Each result is read after its tick, so the first number is the value at
// position 1, not at 0.
std::vector<int> Values(ChannelEnvelope envelope, int ticks, bool released = false) {
  std::vector<int> values;
  for (int t = 0; t < ticks; ++t) {
    EnvelopeTick(envelope, released);
    values.push_back(envelope.Value);
  }
  return values;
}

// The distance moved is truncated, not the result. After one tick 64 x 1 / 10 = 6.4 becomes 6 and
// leaves 58; after three, 19.2 becomes 19 and leaves 45. Truncating the result would give 57 and
// 44.
TEST(Envelope, TwoPointSlopeTruncatesAndHoldsAtTheLastPoint) {
  EXPECT_EQ(Values(Envelope({{0, 64}, {10, 0}}), 13),
            (std::vector<int>{58, 52, 45, 39, 32, 26, 20, 13, 7, 0, 0, 0, 0}));
}

TEST(Envelope, SustainHoldsUntilTheKeyIsReleased) {
  ChannelEnvelope envelope = Envelope({{0, 0}, {4, 40}, {8, 0}}, kEnvelopeOn | kEnvelopeSustain);
  envelope.Sustain = 1;
  const std::vector<int> held = Values(envelope, 7);
  EXPECT_EQ(held, (std::vector<int>{10, 20, 30, 40, 40, 40, 40}));
  // Values worked on a copy, so the original is still at position 0. Four ticks bring it to the
  // sustain point at value 40, from where the release has to carry on downwards.
  for (int t = 0; t < 4; ++t) EnvelopeTick(envelope, false);
  EXPECT_EQ(Values(envelope, 5, true), (std::vector<int>{30, 20, 10, 0, 0}));
}

// The loop end at position 2 and the loop start share one tick: 20 is shown, the position returns
// to 0, and the next tick already gives 10. The start value 0 is therefore not output again, and
// the third point is not reached.
TEST(Envelope, LoopGoesBackToItsStartPoint) {
  ChannelEnvelope envelope = Envelope({{0, 0}, {2, 20}, {4, 0}}, kEnvelopeOn | kEnvelopeLoop);
  envelope.LoopStart = 0;
  envelope.LoopEnd = 1;
  EXPECT_EQ(Values(envelope, 6), (std::vector<int>{10, 20, 10, 20, 10, 20}));
}

TEST(Envelope, UntrustedPointsAreBounded) {
  // Fewer than two points: the first value.
  EXPECT_EQ(Values(Envelope({{5, 33}}), 3), (std::vector<int>{33, 33, 33}));
  EXPECT_EQ(Values(Envelope({}), 2), (std::vector<int>{0, 0}));
  // Two points at one position: the second point's value, no division.
  EXPECT_EQ(Values(Envelope({{0, 64}, {0, 16}, {4, 0}}), 2)[0], 16);
  // Sustain and loop points beyond the count are not used.
  ChannelEnvelope envelope = Envelope({{0, 64}, {2, 0}}, kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop);
  envelope.Sustain = 7;
  envelope.LoopStart = 9;
  envelope.LoopEnd = 12;
  // With sustain point 7 and loop points 9 and 12 against a count of two, the envelope runs as a
  // plain slope, 64 to 32 to 0, and then holds.
  EXPECT_EQ(Values(envelope, 4), (std::vector<int>{32, 0, 0, 0}));
  // A count above 12 reads 12 points and no more.
  ChannelEnvelope many = Envelope({{0, 1}, {1, 2}});
  many.Points = 200;
  for (std::uint8_t i = 0; i < 12; ++i) {
    many.X[i] = static_cast<std::uint16_t>(i * 2);
    many.Y[i] = i;
  }
  // The twelfth point is at position 22 with value 11, so 30 ticks run past it and the last value
  // must be the one held there.
  EXPECT_EQ(Values(many, 30).back(), 11);
}

TEST(Envelope, SetPositionFindsThePointAtOrBefore) {
  ChannelEnvelope envelope = Envelope({{0, 0}, {10, 64}, {20, 0}});
  SetEnvelopePosition(envelope, 15);
  EXPECT_EQ(envelope.Tick, 15);
  EXPECT_EQ(envelope.Point, 1);
  // A position past the end is brought to one before the last point's X: 25 becomes 19 here. The
  // current point is then still 1, so there is a segment left to run.
  SetEnvelopePosition(envelope, 25);
  EXPECT_EQ(envelope.Tick, 19);
  EXPECT_EQ(envelope.Point, 1);
  SetEnvelopePosition(envelope, 3);
  EXPECT_EQ(envelope.Point, 0);
  ChannelEnvelope single = Envelope({{0, 5}});
  SetEnvelopePosition(single, 9);
  EXPECT_EQ(single.Tick, 0);
}

// Puts channel 0 at full volume, neutral scale and full fade-out before each test, so that a
// changed output comes from the one factor the test alters. The base SetUp runs first because
// these assignments replace what it leaves behind.
class VoiceValues : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    Song = SongHeader{};
    Player.RateFactor = RateFactorTable[4];
    Player.GlobalVolume = 64;
    Player.MasterVolume = 64;
    ch() = ChannelState{};
    ch().ChannelScale = kNeutralChannelScale;
    ch().Volume = 64;
    ch().BaseVolume = 64;
    ch().FadeoutVolume = kFullFadeout;
  }
  ChannelState& ch() { return Channels[0]; }
};

TEST_F(VoiceValues, OutVolumeFollowsVolumeGlobalAndMaster) {
  struct Case {
    std::uint16_t volume, global, master, out;
  };
  // The expected output is volume x global x master / 1,024: 64 x 64 x 64 gives 256, and a volume
  // of 1 with the other two full gives 4.
  const Case cases[] = {{64, 64, 64, 256}, {32, 64, 64, 128}, {64, 32, 64, 128}, {64, 64, 16, 64}, {1, 64, 64, 4}, {0, 64, 64, 0}};
  for (const Case& c : cases) {
    ch().Volume = c.volume;
    Player.GlobalVolume = c.global;
    Player.MasterVolume = c.master;
    VoiceTick(0);
    EXPECT_EQ(ch().OutVolume, c.out);
  }
  // A volume above 64 (possible only from outside input) still indexes the
  // table within its 257 entries.
  ch().Volume = 200;
  Player.GlobalVolume = 64;
  Player.MasterVolume = 64;
  VoiceTick(0);
  EXPECT_EQ(ch().OutVolume, 256);
}

TEST_F(VoiceValues, KeyOffWithoutAVolumeEnvelopeSilencesAtOnce) {
  ch().KeyReleased = 1;
  VoiceTick(0);
  EXPECT_EQ(ch().Volume, 0);
  EXPECT_EQ(ch().OutVolume, 0);
}

TEST_F(VoiceValues, FadeOutSilencesOnTheEighthTick) {
  ch().EnvInstrument = 1;
  // A flat envelope at 64 keeps key-off from cutting the voice as in the test above, and leaves
  // the fade-out as the one thing that shapes the output. Each tick takes an eighth of 256, so 32,
  // and the ninth tick must stay at 0 rather than wrap.
  ch().VolEnv = Envelope({{0, 64}, {100, 64}});
  ch().FadeoutRate = 0x1000;
  ch().KeyReleased = 1;
  std::vector<int> out;
  for (int t = 0; t < 9; ++t) {
    VoiceTick(0);
    out.push_back(ch().OutVolume);
  }
  EXPECT_EQ(out, (std::vector<int>{224, 192, 160, 128, 96, 64, 32, 0, 0}));
}

TEST_F(VoiceValues, PanEnvelopeMovesWithinTheDistanceToTheNearerEdge) {
  struct Case {
    std::uint8_t base;
    std::uint8_t value;
    std::uint8_t pan;
  };
  // The offset is (value - 32) x distance / 32, where distance is to the nearer edge. Base 200 is
  // 56 from the right, so value 0 gives 200 - 56 = 144. Base 128 with value 64 would reach 256 and
  // is held at 255; base 0 has no room to move.
  const Case cases[] = {{128, 64, 255}, {128, 0, 0}, {64, 64, 128}, {64, 32, 64}, {200, 0, 144}, {0, 64, 0}};
  for (const Case& c : cases) {
    ch().EnvInstrument = 1;
    ch().BasePan = c.base;
    // One point is enough, since an envelope with fewer than two points holds its first value.
    ch().PanEnv = Envelope({{0, c.value}});
    VoiceTick(0);
    EXPECT_EQ(int{ch().Pan}, int{c.pan}) << int{c.base} << " " << int{c.value};
  }
}

TEST_F(VoiceValues, PanReachesTheCardOnlyWhenItChangesAndPanningIsEnabled) {
  ch().BasePan = 200;
  ch().Pan = 128;
  VoiceTick(0);
  EXPECT_EQ(ch().Pan, 200);
  // With panning off, the new base of 10 must leave Pan at the 200 set by the tick before.
  Song.PanningEnabled = 0;
  ch().BasePan = 10;
  VoiceTick(0);
  EXPECT_EQ(ch().Pan, 200);
}

TEST_F(VoiceValues, AutoVibratoSweepsInAndIsHeardOnThisTickOnly) {
  ch().EnvInstrument = 1;
  ch().AutoVibWave = WaveformTables[kSquareWave].data();
  ch().AutoVibDepth = 8;
  ch().AutoVibRate = 1;
  ch().AutoVibSweep = 4;
  ch().NoteOctave = 4;
  NotePitchSetup(ch());
  std::vector<int> delta;
  for (int t = 0; t < 6; ++t) {
    VoiceTick(0);
    delta.push_back(ch().AutoVibDelta);
    // The vibrato offset is kept apart in AutoVibDelta. If it were added into Period, the pitch
    // would drift further with every tick.
    EXPECT_EQ(ch().Period, 1712u);
  }
  // 256 x 8 = 2,048, scaled by the sweep 1/4, 2/4, 3/4, then whole: >> 8.
  EXPECT_EQ(delta, (std::vector<int>{2, 4, 6, 8, 8, 8}));
  EXPECT_EQ(ch().AutoVibSweepPos, kSweepFinished);
}

}  // namespace
}  // namespace prism::player::testing

namespace prism::player::testing {
namespace {

TEST(VoiceControl, LoopKindsStartTheirVoicesAndNeverArmTheVoiceInterrupt) {
  struct Case {
    std::uint8_t loop_kind;
    std::uint8_t width;
    std::uint8_t control;
  };
  // Kind 3 (both XM loop bits) loops as ping-pong; 16-bit data kept as
  // 8-bit (width 2) plays as 8-bit.
  const Case cases[] = {{0, 0, 0x00}, {1, 0, 0x08}, {2, 0, 0x18}, {3, 0, 0x18},
                        {0, 1, 0x04}, {1, 1, 0x0C}, {3, 1, 0x1C}, {1, 2, 0x08}};
  // The bits add up: 0x08 for a loop, 0x10 more for ping-pong and 0x04 for 16-bit data, so kind 3
  // with width 1 gives 0x1C.
  for (const Case& c : cases) {
    const std::uint8_t control = StartVoiceControl(c.loop_kind, c.width);
    EXPECT_EQ(control, c.control) << int{c.loop_kind} << " " << int{c.width};
    EXPECT_EQ(control & 0x20, 0);
  }
}

}  // namespace
}  // namespace prism::player::testing
