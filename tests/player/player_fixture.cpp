/*
 * Surrounds each test with the same known player settings and no loaded module, because both are
 * global and outlive the fixture object.
 */
#include "player_fixture.h"

#include <fstream>

#include "player/card_settings.h"
#include "player/load_module.h"
#include "player/song_memory.h"

namespace prism::player::testing {

namespace {

void RestoreProgramStartSettings() {
  SetCardPort(0x220);
  SetCardDma(0);
  SetCardIrq(0);
  SetLineIn(0);
  SetMicIn(0);
  SetSongDataLimit(kDefaultSongDataLimit);
  SetPlaybackStopper(nullptr);
}

}  // namespace

void PlayerTest::SetUp() {
  MachineTest::SetUp();
  RestoreProgramStartSettings();
  FreeModule();
}

void PlayerTest::TearDown() {
  // The module goes while the machine still exists, so the base class is torn down last.
  FreeModule();
  RestoreProgramStartSettings();
  MachineTest::TearDown();
}

void PlayerTest::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  // Binary mode stops line-end translation from altering module bytes.
  std::ofstream out(directory() / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace prism::player::testing
