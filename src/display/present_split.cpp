#include "display/present_split.h"

#include "display/component_tables.h"
#include "display/split_lines.h"

namespace prism::display {

namespace sl = split_lines;

void PresentSplit(ConstFarAddress source, std::uint16_t destination_segment, std::uint16_t destination_offset,
                  std::uint16_t count) {
  sl::GatheredRow gathered;
  sl::PresentPlanes(destination_segment, destination_offset, count,
                    [&](int component, std::uint16_t row_offset, std::uint8_t* out) {
                      const std::uint8_t* in = sl::LineSource(
                          *source.segment, static_cast<std::uint16_t>(source.offset + row_offset), gathered);
                      const ComponentTable& table = PrimaryTables[static_cast<std::size_t>(component)];
                      const std::uint8_t base = sl::kRampBase[static_cast<std::size_t>(component)];
                      // The level plus the ramp base is an 8-bit add: it wraps
                      // as the card's byte would.
                      auto shown = [&](int i) { return static_cast<std::uint8_t>(table[in[i]] + base); };
                      for (int step = 0; step < sl::kStepsPerLine; ++step) {
                        sl::Store4(out, sl::Pack4(shown(0), shown(4), shown(8), shown(12)));
                        in += sl::kStepSourceBytes;
                        out += 4;
                      }
                    });
}

std::uint8_t MorphLevel(std::uint8_t a, std::uint8_t b, std::uint8_t step) {
  if (a > b) {
    // Compared as signed bytes: a step past zero goes negative and stops at
    // b, instead of wrapping to about 250 and being kept.
    auto level = static_cast<std::uint8_t>(a - step);
    if (static_cast<std::int8_t>(level) < static_cast<std::int8_t>(b)) level = b;
    return level;
  }
  auto level = static_cast<std::uint8_t>(a + step);
  if (level > b) level = b;
  return level;
}

void PresentSplitMorph(ConstFarAddress source_a, ConstFarAddress source_b, std::uint16_t destination_segment,
                       std::uint16_t destination_offset, std::uint16_t count, std::uint8_t step) {
  sl::GatheredRow gathered_a;
  sl::GatheredRow gathered_b;
  sl::PresentPlanes(
      destination_segment, destination_offset, count, [&](int component, std::uint16_t row_offset, std::uint8_t* out) {
        // Both sources advance and move back together.
        const std::uint8_t* in_a =
            sl::LineSource(*source_a.segment, static_cast<std::uint16_t>(source_a.offset + row_offset), gathered_a);
        const std::uint8_t* in_b =
            sl::LineSource(*source_b.segment, static_cast<std::uint16_t>(source_b.offset + row_offset), gathered_b);
        const ComponentTable& from = PrimaryTables[static_cast<std::size_t>(component)];
        const ComponentTable& to = SecondaryTables[static_cast<std::size_t>(component)];
        const std::uint8_t base = sl::kRampBase[static_cast<std::size_t>(component)];
        auto shown = [&](int i) {
          return static_cast<std::uint8_t>(MorphLevel(from[in_a[i]], to[in_b[i]], step) + base);
        };
        for (int s = 0; s < sl::kStepsPerLine; ++s) {
          sl::Store4(out, sl::Pack4(shown(0), shown(4), shown(8), shown(12)));
          in_a += sl::kStepSourceBytes;
          in_b += sl::kStepSourceBytes;
          out += 4;
        }
      });
}

}  // namespace prism::display
