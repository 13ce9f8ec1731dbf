#pragma once
// RGB24 pictures as the H.264 encoder takes them: planar YUV 4:2:0 in the
// limited range with BT.709 coefficients (what players assume for a picture
// this size, and what the recording's stream says it is). Converting here,
// in the recorder's worker threads, keeps it off ffmpeg's single conversion
// thread and halves what goes down the pipe.

#include <cstddef>
#include <cstdint>

namespace prism::host {

// Bytes of a YUV 4:2:0 picture of width x height (both even).
constexpr std::size_t Yuv420Bytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
}

// Writes the Y plane, then U, then V (each a quarter of Y: the mean of a
// 2 x 2 block), tightly packed. width and height must be even.
// Thirty-two pixels at a time with AVX2, sixteen with SSSE3, where the
// processor has them.
void ConvertToYuv420(const std::uint8_t* rgb, std::size_t pitch, int width, int height, std::uint8_t* yuv);
// The same a block at a time, as a processor without either makes it: the
// reference the vector form is tested against.
void ConvertToYuv420OneByOne(const std::uint8_t* rgb, std::size_t pitch, int width, int height, std::uint8_t* yuv);

}  // namespace prism::host
