#include "player/song_memory.h"

namespace prism::player {

namespace {
std::uint64_t song_data_limit = kDefaultSongDataLimit;
}  // namespace

StoreBlock PatternBlock;
StoreBlock InstrumentBlock;

void SetSongDataLimit(std::uint64_t bytes) { song_data_limit = bytes; }
std::uint64_t SongDataLimit() { return song_data_limit; }

void StoreBlock::Take() {
  ++version_;
  bytes_.clear();
  held_ = true;
}

bool StoreBlock::Append(std::span<const std::uint8_t> data) {
  if (!held_) return false;
  // The limit is on both blocks together: it stands for the conventional
  // memory that patterns and records once had to share.
  const std::uint64_t after = std::uint64_t{PatternBlock.size()} + InstrumentBlock.size() + data.size();
  if (after > song_data_limit) return false;
  ++version_;
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return true;
}

void StoreBlock::Shrink() {
  ++version_;
  bytes_.resize((bytes_.size() + 15) / 16 * 16, 0);
  bytes_.shrink_to_fit();
}

void StoreBlock::Release() {
  ++version_;
  bytes_.clear();
  bytes_.shrink_to_fit();
  held_ = false;
}

}  // namespace prism::player
