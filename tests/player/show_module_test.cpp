// The show's built-in module, as the art generator composes it, through the
// same load the show makes: "c.s", offset 0, port upload.

#include <gtest/gtest.h>

#include "player/card_settings.h"
#include "player/load_module.h"
#include "player/module_file.h"
#include "player/song_header.h"
#include "player/ultrasnd.h"
#include "player_fixture.h"

#if PRISM_HAVE_ARTGEN
#include "music/compose.h"
#endif

namespace prism::player {
namespace {

class ShowModuleTest : public testing::PlayerTest {};

#if PRISM_HAVE_ARTGEN
TEST_F(ShowModuleTest, LoadsWithSevenChannels) {
  WriteFile("C.s", artgen::ComposeShowModule());
  SetCardIrq(UltrasndIrq());
  SetCardDma(UltrasndDma());
  SetCardPort(UltrasndPort());
  ASSERT_EQ(LoadModule("c.s", 0, 0), kLoaded);
  EXPECT_EQ(Song.ModuleType, kS3mModule);
  EXPECT_EQ(Song.PlayedChannelCount, 7);
  EXPECT_GT(Song.SongLength, 0);
  EXPECT_GT(Song.ModuleSize, 0u);
}
#endif

}  // namespace
}  // namespace prism::player
