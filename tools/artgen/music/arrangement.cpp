#include "music/arrangement.h"

#include <initializer_list>
#include <string_view>

#include "music/instruments.h"
#include "music/score.h"

namespace prism::artgen {
namespace {

constexpr int kBarRows = 16;
constexpr int kBars = kS3mRowsPerPattern / kBarRows;

// A single note name ("A1", "G#4") as a pitch, -1 when malformed.
constexpr int N(std::string_view name) {
  Step step;
  int rows = 1;
  if (name.empty() || !phrase_detail::ReadStep(name, step, rows) || step.pitch < 0) return -1;
  return step.pitch;
}

// A chord as the parts play it: the bass root, the two pad voices and the
// four arpeggio notes (root, third, fifth, octave or an inversion of them).
struct Chord {
  int bass;
  int pad_low;
  int pad_high;
  int arp[4];
};

// A minor: i - VI - III - VII for the main sections, VI - VII - i - V for the
// breakdown, whose E major pulls back into the climax.
constexpr Chord kAm{N("A1"), N("C4"), N("E4"), {N("A4"), N("C5"), N("E5"), N("A5")}};
constexpr Chord kF{N("F1"), N("A3"), N("C4"), {N("F4"), N("A4"), N("C5"), N("F5")}};
constexpr Chord kC{N("C2"), N("C4"), N("E4"), {N("G4"), N("C5"), N("E5"), N("G5")}};
constexpr Chord kG{N("G1"), N("B3"), N("D4"), {N("G4"), N("B4"), N("D5"), N("G5")}};
constexpr Chord kE{N("E1"), N("B3"), N("E4"), {N("G#4"), N("B4"), N("E5"), N("G#5")}};

constexpr Chord kMainChords[kBars] = {kAm, kF, kC, kG};
constexpr Chord kBreakdownChords[kBars] = {kF, kG, kAm, kE};

// The hook: a 3-3-2 figure on E, answered a step lower over F, repeated over
// C with a reach up to G, and closed by a falling G major arpeggio.
constexpr std::string_view kHookPhrase =
    "E5:3 E5 D5:2 C5 D5 E5:4 | C5:3 C5 A4:2 C5:4 D5 | E5:3 E5 D5:2 C5 D5 G5:4 | D5:3 B4 G4:2 B4:4 D5";
// The answer starts high and climbs at its end to B, the leading note into
// the next section.
constexpr std::string_view kAnswerPhrase =
    "A5:3 G5 E5:2 D5 E5 C5:4 | A4:3 C5 F5:2 E5:4 C5 | G5:3 E5 C5:2 D5 E5 G5:4 | D5:3 G5 A5:2 B5:6 -:2";
// The climax: two bars, a stop of five rows, the accent on row 33 and the
// run home over G.
constexpr std::string_view kClimaxPhrase =
    "C6:4 B5:2 A5 E5:4 A5 | A5:3 G5 F5:2 E5:4 -:5 | C6:7 B5:2 A5 G5:4 | B5:3 A5 G5:2 D5:4 B4";
// The breakdown's slow line, one rising figure a bar.
constexpr std::string_view kBreakdownPhrase = "A4:6 C5:2 F5:8 | D5:6 B4:2 G4:8 | C5:6 E5:2 A5:8 | G#5:6 E5:2 B4:8";
// Just before the hook arrives.
constexpr std::string_view kPickupPhrase = "C5:2@28 D5:2@34";

static_assert(PhraseRows(kHookPhrase) == kS3mRowsPerPattern);
static_assert(PhraseRows(kAnswerPhrase) == kS3mRowsPerPattern);
static_assert(PhraseRows(kClimaxPhrase) == kS3mRowsPerPattern);
static_assert(PhraseRows(kBreakdownPhrase) == kS3mRowsPerPattern);
static_assert(PhraseRows(kPickupPhrase) == 4);
static_assert(PhraseRows("C6:4 B5:2 A5 E5:4 A5 | A5:3 G5 F5:2 E5:4 -:5") == kAccentRow);

// Vibrato: speed 4, depth 3, on held melody notes.
constexpr std::uint8_t kLeadVibrato = 0x43;

constexpr Voice MakeVoice(int channel, ShowInstrument instrument, int volume, std::uint8_t vibrato = 0) {
  Voice voice;
  voice.channel = channel;
  voice.instrument = InstrumentNumber(instrument);
  voice.volume = volume;
  voice.sample_volume = SampleVolume(instrument);
  voice.vibrato = vibrato;
  return voice;
}

constexpr Voice kLead = MakeVoice(kLeadChannel, ShowInstrument::kLead, SampleVolume(ShowInstrument::kLead), kLeadVibrato);
constexpr Voice kBass = MakeVoice(kBassChannel, ShowInstrument::kPluckBass, SampleVolume(ShowInstrument::kPluckBass));
constexpr Voice kPadLow = MakeVoice(kPadLowChannel, ShowInstrument::kPad, SampleVolume(ShowInstrument::kPad));
constexpr Voice kPadHigh = MakeVoice(kPadHighChannel, ShowInstrument::kPad, SampleVolume(ShowInstrument::kPad));
constexpr Voice kArp = MakeVoice(kArpChannel, ShowInstrument::kPluckBass, 11);
constexpr Voice kKick = MakeVoice(kKickChannel, ShowInstrument::kKick, SampleVolume(ShowInstrument::kKick));
constexpr Voice kSnare = MakeVoice(kDrumChannel, ShowInstrument::kSnare, SampleVolume(ShowInstrument::kSnare));
constexpr Voice kHat = MakeVoice(kDrumChannel, ShowInstrument::kHat, SampleVolume(ShowInstrument::kHat));

// Drums sound at their recorded rate.
constexpr int kDrumPitch = Pitch(4, 0);

// Bass eighths: root and octave in turn, with the fifth before the bar's end.
constexpr int kBassEighths[8] = {0, 12, 0, 12, 0, 12, 7, 12};
// The arpeggio's walk through the chord's four notes, one a sixteenth.
constexpr int kArpWalk[kBarRows] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3};

int BarOf(int row) { return row / kBarRows; }

void Pads(S3mPattern& pattern, const Chord (&chords)[kBars], int bar, int row, int volume) {
  PlaceNote(pattern, row, kPadLow, chords[bar].pad_low, volume);
  PlaceNote(pattern, row, kPadHigh, chords[bar].pad_high, volume);
}

void PadsEveryBar(S3mPattern& pattern, const Chord (&chords)[kBars], int volume) {
  for (int bar = 0; bar < kBars; ++bar) Pads(pattern, chords, bar, bar * kBarRows, volume);
}

void PumpingBass(S3mPattern& pattern, const Chord (&chords)[kBars], int first_row, int end_row) {
  for (int row = first_row; row < end_row; ++row) {
    if (row % 2 != 0) continue;
    int eighth = (row % kBarRows) / 2;
    PlaceNote(pattern, row, kBass, chords[BarOf(row)].bass + kBassEighths[eighth]);
  }
}

void ArpSixteenths(S3mPattern& pattern, const Chord (&chords)[kBars], int first_row, int end_row, int accent,
                   int soft) {
  for (int row = first_row; row < end_row; ++row) {
    const Chord& chord = chords[BarOf(row)];
    PlaceNote(pattern, row, kArp, chord.arp[kArpWalk[row % kBarRows]], row % 4 == 0 ? accent : soft);
  }
}

void ArpEighths(S3mPattern& pattern, const Chord (&chords)[kBars], int first_row, int end_row, int accent,
                int soft) {
  for (int row = first_row; row < end_row; ++row) {
    if (row % 2 != 0) continue;
    const Chord& chord = chords[BarOf(row)];
    PlaceNote(pattern, row, kArp, chord.arp[kArpWalk[(row % kBarRows) / 2]], row % 4 == 0 ? accent : soft);
  }
}

// The kick is silenced two rows after each hit, once its sound has died
// away, so that the channel's level meter drops to zero between beats and
// the first scene's glows pulse with it.
void Kick(S3mPattern& pattern, int row, int volume = kDefaultVolume) {
  PlaceNote(pattern, row, kKick, kDrumPitch, volume);
  PlaceVolume(pattern, row + 2, kKickChannel, 0);
}

void FourOnTheFloor(S3mPattern& pattern, int first_row, int end_row, int volume = kDefaultVolume) {
  for (int row = first_row; row < end_row; ++row) {
    if (row % 4 == 0) Kick(pattern, row, volume);
  }
}

// Snare on beats two and four, closed hats on the off-beat eighths.
void Backbeat(S3mPattern& pattern, int first_row, int end_row, int hat_volume, int snare_volume = kDefaultVolume) {
  for (int row = first_row; row < end_row; ++row) {
    int in_bar = row % kBarRows;
    if (in_bar == 4 || in_bar == 12) {
      PlaceNote(pattern, row, kSnare, kDrumPitch, snare_volume);
    } else if (in_bar % 4 == 2) {
      PlaceNote(pattern, row, kHat, kDrumPitch, hat_volume);
    }
  }
}

void SnareRoll(S3mPattern& pattern, const int (&rows)[8], int first_volume, int last_volume) {
  for (int i = 0; i < 8; ++i) {
    int volume = first_volume + (last_volume - first_volume) * i / 7;
    PlaceNote(pattern, rows[i], kSnare, kDrumPitch, volume);
  }
}

void Release(S3mPattern& pattern, int row, std::initializer_list<int> channels) {
  for (int channel : channels) PlaceVolume(pattern, row, channel, 0);
}

// Order 0, the ball alone: pads and a soft arpeggio swell over the four
// chords; a long bass note a bar; no drums.
S3mPattern Intro() {
  S3mPattern pattern(kShowChannelCount);
  for (int bar = 0; bar < kBars; ++bar) {
    int row = bar * kBarRows;
    Pads(pattern, kMainChords, bar, row, 10 + 2 * bar);
    PlaceNote(pattern, row, kBass, kMainChords[bar].bass, 15 + bar);
    ArpEighths(pattern, kMainChords, row, row + kBarRows, 7 + 2 * bar, 5 + 2 * bar);
  }
  return pattern;
}

// Order 1, the flat object grows: the kick carries the beat on channel 6,
// the bass starts pumping, hats join in the third bar and a snare roll leads
// into the hook.
S3mPattern Build() {
  S3mPattern pattern(kShowChannelCount);
  PadsEveryBar(pattern, kMainChords, SampleVolume(ShowInstrument::kPad));
  PumpingBass(pattern, kMainChords, 0, kS3mRowsPerPattern);
  ArpSixteenths(pattern, kMainChords, 0, kS3mRowsPerPattern, 11, 8);
  FourOnTheFloor(pattern, 0, kS3mRowsPerPattern);
  for (int row = 34; row < 48; row += 4) PlaceNote(pattern, row, kHat, kDrumPitch, 11);
  SnareRoll(pattern, {48, 52, 56, 58, 60, 61, 62, 63}, 11, 29);
  PlacePhrase(pattern, kLead, 60, kPickupPhrase);
  return pattern;
}

void FullBacking(S3mPattern& pattern, int first_row, int end_row, int kick_volume = kDefaultVolume,
                 int snare_volume = kDefaultVolume, int hat_volume = 34, int arp_accent = 12, int arp_soft = 8) {
  PumpingBass(pattern, kMainChords, first_row, end_row);
  ArpSixteenths(pattern, kMainChords, first_row, end_row, arp_accent, arp_soft);
  FourOnTheFloor(pattern, first_row, end_row, kick_volume);
  Backbeat(pattern, first_row, end_row, hat_volume, snare_volume);
}

S3mPattern Hook() {
  S3mPattern pattern(kShowChannelCount);
  PadsEveryBar(pattern, kMainChords, SampleVolume(ShowInstrument::kPad));
  FullBacking(pattern, 0, kS3mRowsPerPattern);
  PlacePhrase(pattern, kLead, 0, kHookPhrase);
  return pattern;
}

// The answer ends in a sixteenth-note snare fill over its last half bar.
S3mPattern Answer() {
  S3mPattern pattern(kShowChannelCount);
  PadsEveryBar(pattern, kMainChords, SampleVolume(ShowInstrument::kPad));
  FullBacking(pattern, 0, 56);
  PumpingBass(pattern, kMainChords, 56, kS3mRowsPerPattern);
  ArpSixteenths(pattern, kMainChords, 56, kS3mRowsPerPattern, 12, 8);
  FourOnTheFloor(pattern, 56, kS3mRowsPerPattern);
  SnareRoll(pattern, {56, 57, 58, 59, 60, 61, 62, 63}, 16, 32);
  PlacePhrase(pattern, kLead, 0, kAnswerPhrase);
  return pattern;
}

// Orders 4 and 5, under the interference scene: no drums, long bass notes,
// the pads louder, the arpeggio in eighths and a slow line on the lead.
S3mPattern Breakdown() {
  S3mPattern pattern(kShowChannelCount);
  PadsEveryBar(pattern, kBreakdownChords, 20);
  for (int bar = 0; bar < kBars; ++bar) PlaceNote(pattern, bar * kBarRows, kBass, kBreakdownChords[bar].bass, 20);
  ArpEighths(pattern, kBreakdownChords, 0, kS3mRowsPerPattern, 12, 9);
  Voice slow_lead = kLead;
  slow_lead.volume = 17;
  PlacePhrase(pattern, slow_lead, 0, kBreakdownPhrase);
  return pattern;
}

// Orders 6, 9 and 12: two full bars, a stop of five rows with a snare
// crescendo, then every channel hits at row 33, where the tunnel and the
// disc flash white and the last scene brings in its banner. Around the
// accent the kick and the snare play a little under their full volume and
// the hats and the arpeggio a little over, so that the accent is the loudest hit of the
// position while the position stays as loud as the build before it.
S3mPattern Climax() {
  S3mPattern pattern(kShowChannelCount);
  constexpr int kStopRow = 28;
  constexpr int kClimaxKick = 44;
  constexpr int kClimaxSnare = 28;
  constexpr int kClimaxHat = 42;
  PadsEveryBar(pattern, kMainChords, SampleVolume(ShowInstrument::kPad));
  FullBacking(pattern, 0, kStopRow, kClimaxKick, kClimaxSnare, kClimaxHat, 15, 11);
  Release(pattern, kStopRow, {kBassChannel, kPadLowChannel, kPadHighChannel, kArpChannel});
  for (int i = 0; i < 4; ++i) PlaceNote(pattern, kStopRow + i, kSnare, kDrumPitch, 16 + 4 * i);

  // The accent, on the third bar's chord (C major).
  const Chord& accent = kMainChords[2];
  int third_bar = 2 * kBarRows;
  // Clear the pads' bar-start notes: the stop lasts into row 32 and the pads
  // come back with the accent.
  pattern.At(third_bar, kPadLowChannel) = S3mCell{};
  pattern.At(third_bar, kPadHighChannel) = S3mCell{};
  Kick(pattern, kAccentRow);
  PlaceNote(pattern, kAccentRow, kSnare, kDrumPitch, 60);
  PlaceNote(pattern, kAccentRow, kBass, accent.bass, 52);
  PlaceNote(pattern, kAccentRow, kPadLow, accent.pad_low, 28);
  PlaceNote(pattern, kAccentRow, kPadHigh, accent.pad_high, 28);
  PlaceNote(pattern, kAccentRow, kArp, accent.arp[1], 24);

  FullBacking(pattern, kAccentRow + 1, kS3mRowsPerPattern, kClimaxKick, kClimaxSnare, kClimaxHat, 15, 11);
  PlacePhrase(pattern, kLead, 0, kClimaxPhrase);
  return pattern;
}

// Order 13: the closing A minor chord on row 0, which is the last thing the
// show plays: the show fades out about half a second into it, so the
// chord's voices slide down 8 volume steps a row and are gone within four
// rows (0.4 s), and the kick and snare die away by themselves: the show
// ends in silence, not on a cut. For the song on its own, the speed drops to
// 64 at row 12 (each row now lasts 1.28 seconds) and the pads and a sparse
// pluck pass through F, G and E to a last A minor, silent from row 44.
S3mPattern Coda() {
  S3mPattern pattern(kShowChannelCount);
  Kick(pattern, 0);
  PlaceNote(pattern, 0, kSnare, kDrumPitch, 34);
  Voice closing_lead = kLead;
  closing_lead.vibrato = 0;
  PlaceNote(pattern, 0, kBass, kAm.bass, 32);
  PlaceNote(pattern, 0, kPadLow, kAm.pad_low, 22);
  PlaceNote(pattern, 0, kPadHigh, kAm.pad_high, 22);
  PlaceNote(pattern, 0, kArp, kAm.arp[0], 25);
  PlaceNote(pattern, 0, closing_lead, N("A5"), 25);
  // Slide 3 a tick, 4 ticks a row at speed 5.
  constexpr int kFadeRows = 3;
  constexpr std::uint8_t kChordFade = 0x03;
  for (int channel : {kLeadChannel, kBassChannel, kPadLowChannel, kPadHighChannel, kArpChannel}) {
    for (int row = 0; row < kFadeRows; ++row) PlaceCommand(pattern, row, channel, 'D', kChordFade);
  }

  struct CodaChord {
    int row;
    const Chord* chord;
    int volume;
  };
  constexpr CodaChord kCodaChords[] = {
      {12, &kF, 15}, {20, &kG, 12}, {28, &kE, 9}, {36, &kAm, 7},
  };
  constexpr int kSilentRow = 44;
  // Slide 2 a tick: at 64 ticks a row a pluck fades within the row.
  constexpr std::uint8_t kPluckFade = 0x02;
  constexpr int kPluckOrder[4] = {3, 2, 1, 2};
  for (const CodaChord& entry : kCodaChords) {
    PlaceNote(pattern, entry.row, kPadLow, entry.chord->pad_low, entry.volume);
    PlaceNote(pattern, entry.row, kPadHigh, entry.chord->pad_high, entry.volume);
    PlaceNote(pattern, entry.row, kBass, entry.chord->bass, entry.volume);
    for (int i = 0; i < 4; ++i) {
      int row = entry.row + 1 + 2 * i;
      PlaceNote(pattern, row, kArp, entry.chord->arp[kPluckOrder[i]], entry.volume + 2);
      PlaceCommand(pattern, row, kArpChannel, 'D', kPluckFade);
    }
  }
  PlaceVolume(pattern, 40, kPadLowChannel, 4);
  PlaceVolume(pattern, 40, kPadHighChannel, 4);
  PlaceVolume(pattern, 40, kBassChannel, 4);
  Release(pattern, kSilentRow, {kBassChannel, kPadLowChannel, kPadHighChannel});
  PlaceCommand(pattern, kCodaSlowRow, kKickChannel, 'A', kCodaSpeed);
  return pattern;
}

}  // namespace

std::vector<S3mPattern> ComposeShowPatterns() {
  std::vector<S3mPattern> patterns = {Intro(), Build(), Hook(), Answer(), Breakdown(), Climax(), Coda()};
  // The speed command sits in the kick channel's command column, which no
  // part uses otherwise.
  for (S3mPattern& pattern : patterns) PlaceCommand(pattern, 0, kKickChannel, 'A', kRowSpeed);
  return patterns;
}

}  // namespace prism::artgen
