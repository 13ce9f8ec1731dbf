/*
 * Turns the text of an ULTRASND value into a Gf1Config, and channel or line numbers back into
 * latch codes. ParseUltrasnd splits the value at commas; a bad port field rejects the whole value,
 * while a bad DMA or IRQ field leaves that member at 0. It asks the same latch code functions that
 * other callers use, so a config never names a channel or line the tables cannot select.
 */
#include "platform/gf1_ultrasnd.h"

#include <charconv>
#include <vector>

#include "platform/gf1_ports.h"

namespace prism::platform {

namespace {

// Empty fields keep their place: "220,,1" gives "220", "" and "1". Even an empty value gives one
// field, so fields[0] exists. The views point into value and must not outlive it.
std::vector<std::string_view> SplitFields(std::string_view value) {
  std::vector<std::string_view> fields;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = value.find(',', begin);
    fields.push_back(value.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin));
    if (comma == std::string_view::npos) return fields;
    begin = comma + 1;
  }
}

// A whole field of digits in the given base, or nothing.
std::optional<std::uint32_t> ParseNumber(std::string_view field, int base) {
  // Four hex digits reach at most FFFFh, so the port fits its 16-bit member.
  if (field.empty() || field.size() > 4) return std::nullopt;
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number, base);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return number;
}

template <std::size_t kSize>
std::uint8_t CodeOf(const std::array<std::uint8_t, kSize>& table, std::uint8_t wanted) {
  if (wanted == 0) return 0;
  for (std::size_t code = 1; code < table.size(); ++code) {
    if (table[code] == wanted) return static_cast<std::uint8_t>(code);
  }
  return 0;
}

}  // namespace

std::uint8_t DmaLatchCode(std::uint8_t channel) { return CodeOf(kDmaByLatchCode, channel); }
std::uint8_t IrqLatchCode(std::uint8_t irq) { return CodeOf(kIrqByLatchCode, irq); }

std::optional<Gf1Config> ParseUltrasnd(std::string_view value) {
  const std::vector<std::string_view> fields = SplitFields(value);
  // The port is written in hex, as the card's jumpers are labelled: 220 is 220h.
  const auto port = ParseNumber(fields[0], 16);
  if (!port || *port < kGf1LowestBase || *port > kGf1HighestBase || (*port & 0x00F) != 0) return std::nullopt;

  Gf1Config config;
  config.base_port = static_cast<std::uint16_t>(*port);
  if (fields.size() > 1) {
    // The range check comes before the cast: 261 would otherwise turn into channel 5 as a byte.
    if (const auto dma = ParseNumber(fields[1], 10); dma && *dma < 8 && DmaLatchCode(static_cast<std::uint8_t>(*dma)) != 0) {
      config.dma_channel = static_cast<std::uint8_t>(*dma);
    }
  }
  if (fields.size() > 3) {
    if (const auto irq = ParseNumber(fields[3], 10); irq && *irq < 16 && IrqLatchCode(static_cast<std::uint8_t>(*irq)) != 0) {
      config.irq = static_cast<std::uint8_t>(*irq);
    }
  }
  return config;
}

}  // namespace prism::platform
