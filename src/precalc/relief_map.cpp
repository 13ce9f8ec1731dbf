#include "precalc/relief_map.h"

#include <algorithm>

#include "display/box_blur.h"
#include "display/palette.h"
#include "platform/segment.h"
#include "precalc/generator_rules.h"
#include "precalc/table_directory.h"
#include "runtime/builtin_data.h"

namespace prism::precalc {

namespace {

// The smoothing leaves the outermost rows and columns as they are, so its
// neighbours never leave the picture; divisor 10 also dims it by a tenth.
constexpr std::uint16_t kBlurLeft = 1;
constexpr std::uint16_t kBlurTop = 1;
constexpr std::uint16_t kBlurWidth = 318;
constexpr std::uint16_t kBlurHeight = 198;
constexpr std::uint8_t kBlurDivisor = 10;

// ((R + G + B) div 3) x 4: the mean 6-bit level brought to 0..252.
std::uint8_t GreyLevel(const display::Palette& palette, std::uint8_t index) {
  const std::size_t entry = std::size_t{index} * 3;
  const int sum = palette[entry] + palette[entry + 1] + palette[entry + 2];
  return static_cast<std::uint8_t>((sum / 3) * 4);
}

}  // namespace

void BuildReliefMapFrom(std::span<const std::uint8_t, 64'000> picture, std::span<const std::uint8_t, 768> palette) {
  platform::ChunkyBuffer relief;
  std::copy(picture.begin(), picture.end(), relief.data());
  std::copy(palette.begin(), palette.end(), display::WorkPalette.begin());
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) relief[i] = GreyLevel(display::WorkPalette, relief[i]);
  display::BoxBlur(kBlurLeft, kBlurTop, kBlurWidth, kBlurHeight, relief, relief, kBlurDivisor);
  StoreTable(relief, kReliefMap);
  WriteProgressMark();
}

void BuildReliefMap() {
  BuildReliefMapFrom(runtime::BuiltinPicture(), runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kPicture));
}

}  // namespace prism::precalc
