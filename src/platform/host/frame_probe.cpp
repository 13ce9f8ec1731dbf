/*
 * Runs a program in virtual time and fingerprints the picture at chosen refreshes.
 * ParseRefreshList turns text into an ascending list, ProbeFrames boots a machine with a sink that
 * counts refreshes and hashes the wanted ones, and FormatDigests prints the result. The sink ends
 * the program after the last wanted refresh.
 */
#include "platform/host/frame_probe.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform/dos.h"

namespace prism::host {

namespace {

// Takes the frame at each wanted refresh; after the last one the program has
// nothing more to show and is ended, as a DOS program ends, so that a probe
// of the first seconds does not wait for the whole show.
class ProbeSink : public platform::DisplaySink {
 public:
  explicit ProbeSink(std::vector<std::uint64_t> refreshes) : wanted_(std::move(refreshes)) {}
  bool WantsRefreshes() const override { return true; }
  void OnRefresh(const platform::ScanFrame& frame) override {
    ++count_;
    // Only the next wanted number is compared, so the list must ascend from 1 without repeats:
    // with 70, 70 the second would wait forever at count 71. An empty list takes nothing and never
    // ends the program.
    if (next_ >= wanted_.size() || wanted_[next_] != count_) return;
    digests_.push_back({count_, frame.graphics, HashScanFrame(frame)});
    ++next_;
    if (next_ == wanted_.size()) platform::EndProgram(0);
  }
  std::vector<FrameDigest> Take() { return std::move(digests_); }

 private:
  std::vector<std::uint64_t> wanted_;
  std::size_t next_ = 0;
  std::uint64_t count_ = 0;
  std::vector<FrameDigest> digests_;
};

}  // namespace

std::uint64_t HashScanFrame(const platform::ScanFrame& frame) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const std::uint8_t byte : frame.indexed) hash = (hash ^ byte) * 0x100000001B3ull;
  for (const std::uint8_t byte : frame.dac) hash = (hash ^ byte) * 0x100000001B3ull;
  return hash;
}

std::vector<FrameDigest> ProbeFrames(platform::MachineSettings settings, std::vector<std::uint64_t> refreshes,
                                     const std::function<void()>& program) {
  settings.clock = platform::ClockKind::kVirtual;
  settings.host_wait_until = nullptr;
  settings.host_yield = nullptr;
  ProbeSink sink(std::move(refreshes));
  platform::Machine& machine = platform::BootMachine(std::move(settings));
  // The sink is a local, so it is unhooked again before the shutdown and before its digests are
  // moved out.
  machine.SetDisplaySink(&sink);
  platform::RunProgram(program);
  machine.SetDisplaySink(nullptr);
  platform::ShutDownMachine();
  return sink.Take();
}

std::string FormatDigests(const std::vector<FrameDigest>& digests) {
  std::string text;
  for (const FrameDigest& digest : digests) {
    // The longest line fits: 20 digits, "graphics", 16 hex digits, two spaces and the newline make
    // 47, plus the terminator.
    char line[64];
    std::snprintf(line, sizeof line, "%" PRIu64 " %s %016" PRIx64 "\n", digest.refresh,
                  digest.graphics ? "graphics" : "text", digest.hash);
    text += line;
  }
  return text;
}

std::vector<std::uint64_t> ParseRefreshList(const std::string& text) {
  std::vector<std::uint64_t> refreshes;
  std::uint64_t value = 0;
  bool in_number = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // A comma supplied past the end closes the last number.
    const char c = i < text.size() ? text[i] : ',';
    if (c >= '0' && c <= '9') {
      // Ten million refreshes are well over a day of show time.
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      // Checked after each digit, so value cannot overflow.
      if (value > 10'000'000) return {};
      in_number = true;
    } else if (c == ',' && in_number && value > 0) {
      refreshes.push_back(value);
      value = 0;
      in_number = false;
    } else {
      // Empty text, a zero, a space or a trailing comma ends here.
      return {};
    }
  }
  std::sort(refreshes.begin(), refreshes.end());
  refreshes.erase(std::unique(refreshes.begin(), refreshes.end()), refreshes.end());
  return refreshes;
}

}  // namespace prism::host
