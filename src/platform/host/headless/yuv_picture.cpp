#include "platform/host/headless/yuv_picture.h"

namespace prism::host {

namespace {

// BT.709 in the limited range, 16.16 fixed point: Y = 16 + 219 Y', Cb and
// Cr = 128 + 224 times theirs, over components of 0..255. Each chroma row
// sums to 0, so a grey stays exactly at 128.
constexpr std::int32_t kYr = 11966, kYg = 40254, kYb = 4064;
constexpr std::int32_t kUr = -6596, kUg = -22189, kUb = 28785;
constexpr std::int32_t kVr = 28785, kVg = -26145, kVb = -2640;
constexpr std::int32_t kHalf = 1 << 15;

std::uint8_t Luma(const std::uint8_t* p) {
  return static_cast<std::uint8_t>(16 + ((kYr * p[0] + kYg * p[1] + kYb * p[2] + kHalf) >> 16));
}

}  // namespace

void ConvertToYuv420(const std::uint8_t* rgb, std::size_t pitch, int width, int height, std::uint8_t* yuv) {
  const auto w = static_cast<std::size_t>(width);
  std::uint8_t* y_plane = yuv;
  std::uint8_t* u_plane = yuv + w * static_cast<std::size_t>(height);
  std::uint8_t* v_plane = u_plane + (w / 2) * static_cast<std::size_t>(height / 2);
  for (int row = 0; row < height; row += 2) {
    const std::uint8_t* top = rgb + static_cast<std::size_t>(row) * pitch;
    const std::uint8_t* bottom = top + pitch;
    std::uint8_t* y_top = y_plane + static_cast<std::size_t>(row) * w;
    std::uint8_t* y_bottom = y_top + w;
    std::uint8_t* u = u_plane + static_cast<std::size_t>(row / 2) * (w / 2);
    std::uint8_t* v = v_plane + static_cast<std::size_t>(row / 2) * (w / 2);
    for (std::size_t x = 0; x < w; x += 2) {
      const std::uint8_t* a = top + 3 * x;
      const std::uint8_t* b = bottom + 3 * x;
      y_top[x] = Luma(a);
      y_top[x + 1] = Luma(a + 3);
      y_bottom[x] = Luma(b);
      y_bottom[x + 1] = Luma(b + 3);
      // Sums of four: the chroma of the block's mean, rounded once.
      const std::int32_t r = a[0] + a[3] + b[0] + b[3];
      const std::int32_t g = a[1] + a[4] + b[1] + b[4];
      const std::int32_t bl = a[2] + a[5] + b[2] + b[5];
      u[x / 2] = static_cast<std::uint8_t>(128 + ((kUr * r + kUg * g + kUb * bl + 4 * kHalf) >> 18));
      v[x / 2] = static_cast<std::uint8_t>(128 + ((kVr * r + kVg * g + kVb * bl + 4 * kHalf) >> 18));
    }
  }
}

}  // namespace prism::host
