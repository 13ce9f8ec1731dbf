// The card makes its frames when something looks at it (a port, DMA, the
// sound being taken) and at its own events, not at every event of the rest
// of the machine: whoever takes the sound in the middle of an advance still
// gets every frame up to that moment.

#include <cstdint>
#include <vector>

#include "gf1_test_fixture.h"
#include "platform/pic_ports.h"

namespace prism::testing {
namespace {

struct Taken {
  platform::Ticks at;
  std::uint64_t frames;
};
std::vector<Taken> g_taken;

void TakeSoundOnTimerTick() {
  std::uint64_t frames = 0;
  for (const platform::AudioChunk& chunk : platform::TheMachine().TakeAudio()) frames += chunk.frames.size() / 2;
  g_taken.push_back({platform::TheMachine().Now(), frames});
  platform::Out8(platform::kPicMasterCommand, platform::kPicEndOfInterrupt);
}

class Gf1CatchUp : public Gf1Test {};

TEST_F(Gf1CatchUp, SoundTakenInAnInterruptHoldsEveryFrameUpToThen) {
  constexpr int kVoices = 14;
  ResetCard(kVoices);
  platform::Machine& machine = platform::TheMachine();
  machine.TakeAudio();
  g_taken.clear();
  const platform::Ticks start = machine.Now();
  machine.Vectors()[platform::kMasterVectorBase] = &TakeSoundOnTimerTick;
  // Half a second: the BIOS's timer ticks some nine times, and the card,
  // untouched, has no event of its own in it.
  machine.AdvanceTo(start + platform::kPitInputHz / 2);
  ASSERT_GE(g_taken.size(), 5u);
  std::uint64_t total = 0;
  for (const Taken& taken : g_taken) {
    total += taken.frames;
    const double due = static_cast<double>(taken.at - start) * platform::kGf1FrameDividend /
                       (static_cast<double>(kVoices) * platform::kPitInputHz);
    EXPECT_NEAR(static_cast<double>(total), due, 1.0) << "at tick " << taken.at;
  }
}

}  // namespace
}  // namespace prism::testing
