#include <cstdint>

#include "gf1_test_fixture.h"

namespace prism::testing {
namespace {

// A fixed stream of pseudo-random numbers (a 32-bit LCG), so the test is the
// same on every run.
class Lcg {
 public:
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }

 private:
  std::uint32_t state_ = 12345;
};

class Gf1Robustness : public Gf1Test {};

// Any bytes at any of the card's ports, at any moment: the card keeps making
// frames and never reads or writes outside its memory (the sanitizer build
// checks the latter).
TEST_F(Gf1Robustness, RandomRegisterTrafficKeepsTheCardRunning) {
  static constexpr std::uint16_t kPorts[] = {
      platform::kGf1MixControl,  platform::kGf1IrqStatus,    platform::kGf1TimerIndex, platform::kGf1TimerData,
      platform::kGf1LatchData,   platform::kGf1VoiceSelect,  platform::kGf1RegisterSelect,
      platform::kGf1DataLow,     platform::kGf1DataHigh,     platform::kGf1DramData};
  ResetCard(32);
  platform::Machine& machine = platform::TheMachine();
  Lcg random;
  for (int i = 0; i < 30000; ++i) {
    const std::uint32_t r = random.Next();
    const std::uint16_t port = Port(kPorts[r % std::size(kPorts)]);
    // Mostly register writes: select a register near the ones that exist.
    if ((r & 0x300) == 0) {
      platform::Out8(Port(platform::kGf1RegisterSelect), static_cast<std::uint8_t>(random.Next() % 0x50));
    } else if ((r & 0x300) == 0x100) {
      platform::In8(port);
    } else {
      platform::Out8(port, static_cast<std::uint8_t>(random.Next()));
    }
    // Keep the card out of reset and running most of the time.
    if (i % 97 == 0) Write8(platform::kGf1Reset, 0x07);
    if (i % 13 == 0) machine.AdvanceTo(machine.Now() + random.Next() % 400);
  }
  const std::uint64_t frames = Card().frame_count();
  machine.AdvanceTo(machine.Now() + platform::kPitInputHz / 10);
  EXPECT_GT(Card().frame_count(), frames + 1900);
}

}  // namespace
}  // namespace prism::testing
