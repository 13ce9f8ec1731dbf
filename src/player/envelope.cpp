/*
 * Steps an envelope through its points and leaves the result in Value. Tick is the time, Point the
 * index of the last point reached, and the two must move together, because a new point is noticed
 * only when Tick equals its X exactly.
 */
#include "player/envelope.h"

#include <algorithm>

namespace prism::player {

namespace {

std::uint8_t PointCount(const ChannelEnvelope& envelope) {
  return std::min<std::uint8_t>(envelope.Points, static_cast<std::uint8_t>(envelope.X.size()));
}

std::uint8_t InterpolatedValue(const ChannelEnvelope& envelope, std::uint8_t b) {
  const std::int32_t x0 = envelope.X[b];
  const std::int32_t x1 = envelope.X[b + 1];
  const std::int32_t y0 = envelope.Y[b];
  const std::int32_t y1 = envelope.Y[b + 1];
  if (x1 == x0) return envelope.Y[b + 1];
  // 16-bit operands, their product in 32 bits, a truncating signed division.
  const auto dy = static_cast<std::int16_t>(y1 - y0);
  const auto dt = static_cast<std::int16_t>(envelope.Tick - x0);
  const auto dx = static_cast<std::int16_t>(x1 - x0);
  // From (10, 64) to (20, 32) at tick 15: 64 + (-32 * 5) / 10 = 48.
  const std::int32_t value = y0 + (std::int32_t{dy} * dt) / dx;
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

void EnvelopeTick(ChannelEnvelope& envelope, bool key_released) {
  const std::uint8_t n = PointCount(envelope);
  if (n < 2) {
    envelope.Value = envelope.Y[0];
    return;
  }
  if (envelope.Point >= n) envelope.Point = static_cast<std::uint8_t>(n - 1);
  std::uint8_t b = envelope.Point;
  // The loop jump comes before the sustain test, so a sustain point at LoopStart can hold in the
  // same call.
  if ((envelope.Flags & kEnvelopeLoop) != 0 && envelope.LoopEnd < n && envelope.LoopStart < n &&
      b == envelope.LoopEnd) {
    b = envelope.LoopStart;
    envelope.Point = b;
    envelope.Tick = envelope.X[b];
  }
  if (!key_released && (envelope.Flags & kEnvelopeSustain) != 0 && envelope.Sustain < n && b == envelope.Sustain) {
    envelope.Value = envelope.Y[b];
    return;
  }
  ++envelope.Tick;
  if (b + 1 < n && envelope.Tick == envelope.X[b + 1]) envelope.Point = static_cast<std::uint8_t>(b + 1);
  b = envelope.Point;
  if (b + 1 >= n) {
    // Undoes the step so that Tick stays put at the last point and cannot run on or wrap.
    --envelope.Tick;
    envelope.Value = envelope.Y[b];
  } else {
    envelope.Value = InterpolatedValue(envelope, b);
  }
}

void SetEnvelopePosition(ChannelEnvelope& envelope, std::uint16_t position) {
  const std::uint8_t n = PointCount(envelope);
  if (n < 2) return;
  const std::uint16_t last = envelope.X[n - 1];
  if (position >= last) {
    // One tick short, so the next EnvelopeTick arrives at the last point: with last 64, tick 63
    // becomes 64.
    envelope.Tick = last == 0 ? 0 : static_cast<std::uint16_t>(last - 1);
    envelope.Point = static_cast<std::uint8_t>(n - 2);
    return;
  }
  envelope.Tick = position;
  envelope.Point = 0;
  for (std::uint8_t i = 1; i < n; ++i) {
    if (envelope.X[i] <= position) envelope.Point = i;
  }
}

}  // namespace prism::player
