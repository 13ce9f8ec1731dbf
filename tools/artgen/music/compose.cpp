#include "music/compose.h"

#include <cstddef>
#include <iterator>

#include "music/arrangement.h"
#include "music/instruments.h"
#include "music/s3m_writer.h"

namespace prism::artgen {
namespace {

// Settings 0..7 are left channels and 8..15 right ones, so the seven
// channels alternate left, right, ... left.
constexpr std::uint8_t kChannelSettings[kShowChannelCount] = {0, 8, 1, 9, 2, 10, 3};

// Where each channel stands, 0 (left) to 15 (right): the kick where the
// player's stereo spread puts a left channel (5) and the bass a little
// further right than a right one (11), the two pads at the far sides, the
// lead, the arpeggio and the hats in between. The spread alone put every
// channel at 5 or 10 and left the mix narrow (left/right correlation 0.94;
// 0.63 with these); the sides of kChannelSettings still say the same.
constexpr std::uint8_t kPanPositions[kShowChannelCount] = {2, 11, 0, 15, 4, 13, 5};

// The module's slot in the mixed block. The image is padded with zeros to
// fill it, so the blocks after it keep their places; players stop reading at
// the end of the last sample.
constexpr std::size_t kModuleSlotBytes = 14'544;

}  // namespace

std::vector<std::uint8_t> ComposeShowModule() {
  S3mSong song;
  song.title = "Prism";
  song.channel_settings.assign(std::begin(kChannelSettings), std::end(kChannelSettings));
  song.pan_positions.assign(std::begin(kPanPositions), std::end(kPanPositions));
  song.orders.assign(std::begin(kShowOrders), std::end(kShowOrders));
  song.samples = SynthesizeShowInstruments();
  song.patterns = ComposeShowPatterns();
  song.global_volume = 64;
  song.initial_speed = 6;
  song.initial_tempo = 125;
  std::vector<std::uint8_t> image = WriteS3m(song);
  if (image.size() < kModuleSlotBytes) image.resize(kModuleSlotBytes, 0);
  return image;
}

}  // namespace prism::artgen
