/*
 * Turns phrase text into pattern cells. PlacePhrase parses the whole text into steps, then walks
 * them with a running row, handing notes, releases and vibrato to the cell writers. Those check
 * the row themselves and drop what falls outside the pattern, so a phrase may run over its end.
 */
#include "music/score.h"

namespace prism::artgen {
namespace {

std::uint8_t NoteByte(int pitch) { return S3mNote(pitch / 12, pitch % 12); }

bool RowInPattern(int row) { return row >= 0 && row < kS3mRowsPerPattern; }

}  // namespace

std::vector<Step> ParsePhrase(std::string_view text) {
  std::vector<Step> steps;
  // The length last given carries over to later steps: "E5:3 D5 C5:1" gives 3, 3 and 1 rows.
  int rows = 1;
  phrase_detail::SkipSpace(text);
  while (!text.empty()) {
    Step step;
    if (!phrase_detail::ReadStep(text, step, rows)) break;
    steps.push_back(step);
    phrase_detail::SkipSpace(text);
  }
  return steps;
}

void PlaceNote(S3mPattern& pattern, int row, const Voice& voice, int pitch, int volume) {
  if (!RowInPattern(row)) return;
  S3mCell& cell = pattern.At(row, voice.channel);
  cell.note = NoteByte(pitch);
  cell.instrument = voice.instrument;
  int level = volume == kDefaultVolume ? voice.volume : volume;
  cell.has_volume = level != voice.sample_volume;
  cell.volume = static_cast<std::uint8_t>(level);
}

void PlaceVolume(S3mPattern& pattern, int row, int channel, int volume) {
  if (!RowInPattern(row)) return;
  S3mCell& cell = pattern.At(row, channel);
  cell.has_volume = true;
  cell.volume = static_cast<std::uint8_t>(volume);
}

void PlaceCommand(S3mPattern& pattern, int row, int channel, char letter, std::uint8_t parameter) {
  if (!RowInPattern(row)) return;
  S3mCell& cell = pattern.At(row, channel);
  cell.command = S3mCommand(letter);
  cell.parameter = parameter;
}

int PlacePhrase(S3mPattern& pattern, const Voice& voice, int start_row, std::string_view phrase, int transpose) {
  int row = start_row;
  for (const Step& step : ParsePhrase(phrase)) {
    if (step.pitch == kPitchRelease) {
      PlaceVolume(pattern, row, voice.channel, 0);
    } else if (step.pitch != kPitchHold) {
      PlaceNote(pattern, row, voice, step.pitch + transpose, step.volume);
      if (voice.vibrato != 0 && step.rows >= voice.vibrato_from_rows) {
        // A 4-row note at row 8 gets the command on rows 10 and 11; a hold after it is a separate
        // step and gets none.
        for (int r = row + 2; r < row + step.rows; ++r) PlaceCommand(pattern, r, voice.channel, 'H', voice.vibrato);
      }
    }
    // The row advances even past the pattern's end, so the returned row still reflects the
    // phrase's full length.
    row += step.rows;
  }
  return row;
}

}  // namespace prism::artgen
