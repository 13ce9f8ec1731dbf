/*
 * Finds the ULTRASND entry in the DOS environment and turns its text into port, DMA and interrupt
 * numbers. FindUltrasnd cuts out the value and ParseUltrasnd checks each field on its own, so a
 * bad field leaves its own setting at 0 and spares the others. The three getters at the end repeat
 * both steps at every call; nothing is cached.
 */
#include "player/ultrasnd.h"

#include "platform/dos.h"
#include "player/card_ports.h"

namespace prism::player {

namespace {

constexpr std::string_view kName = "ULTRASND=";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The field that starts after the n-th comma (n >= 1): one digit followed by
// a comma or the end of the value, or "1" and a digit followed likewise.
// Anything else reads as 0.
std::uint8_t FieldAfterComma(std::string_view value, int n) {
  std::size_t at = 0;
  for (int seen = 0; seen < n; ++seen) {
    at = value.find(',', at);
    if (at == std::string_view::npos) return 0;
    ++at;
  }
  // With no further comma, find returns npos and substr stops at the end of the value. In
  // 220,1,1,11,7 the third comma leads to the field "11", read as 10 + 1.
  const std::string_view field = value.substr(at, value.find(',', at) - at);
  if (field.size() == 1 && IsDigit(field[0])) return static_cast<std::uint8_t>(field[0] - '0');
  if (field.size() == 2 && field[0] == '1' && IsDigit(field[1])) return static_cast<std::uint8_t>(10 + field[1] - '0');
  return 0;
}

std::optional<UltrasndSettings> MachineUltrasnd() {
  const auto value = FindUltrasnd(platform::DosEnvironmentBlock());
  if (!value) return std::nullopt;
  return ParseUltrasnd(*value);
}

}  // namespace

std::optional<std::string> FindUltrasnd(std::span<const std::uint8_t> environment_block) {
  const std::string_view block(reinterpret_cast<const char*>(environment_block.data()), environment_block.size());
  std::size_t at = 0;
  // An empty string ends the list of entries.
  while (at < block.size() && block[at] != '\0') {
    std::size_t end = block.find('\0', at);
    // An unterminated last entry runs to the end of the block, and the step past it then ends the
    // loop.
    if (end == std::string_view::npos) end = block.size();
    const std::string_view entry = block.substr(at, end - at);
    if (entry.starts_with(kName)) return std::string(entry.substr(kName.size(), kUltrasndValueChars));
    at = end + 1;
  }
  return std::nullopt;
}

UltrasndSettings ParseUltrasnd(std::string_view value) {
  value = value.substr(0, kUltrasndValueChars);
  UltrasndSettings settings;
  // The second character is the port's middle hex digit: 2x0.
  if (value.size() >= 2 && value[1] >= '1' && value[1] <= '6') {
    settings.port = static_cast<std::uint16_t>(0x200 + (value[1] - '0') * 0x10);
  }
  const std::uint8_t dma = FieldAfterComma(value, 1);
  // The size test must come first, since a field can read as high as 19. A latch entry of 0 marks
  // a channel that is refused.
  if (dma < kDmaLatch.size() && kDmaLatch[dma] != 0) settings.dma = dma;
  const std::uint8_t irq = FieldAfterComma(value, 3);
  if (irq < kIrqLatch.size() && kIrqLatch[irq] != 0) settings.irq = irq;
  return settings;
}

std::uint8_t UltrasndIrq() { return MachineUltrasnd().value_or(UltrasndSettings{}).irq; }
std::uint8_t UltrasndDma() { return MachineUltrasnd().value_or(UltrasndSettings{}).dma; }
std::uint16_t UltrasndPort() { return MachineUltrasnd().value_or(UltrasndSettings{}).port; }

}  // namespace prism::player
