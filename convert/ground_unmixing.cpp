/*
 * Recovers straight RGBA from pixels that mix a known ground colour with artwork. LeastGroundAlpha
 * bounds the alpha by the ground alone. ShareAlong projects the pixel onto the line from the
 * ground to an artwork colour. UnmixGround takes the larger of the two as alpha and solves pixel =
 * alpha × colour + (1 − alpha) × ground for the colour. OverShadow then lays such a result over
 * black at a shadow's alpha.
 */
#include "convert/ground_unmixing.h"

#include <algorithm>
#include <cmath>

namespace orvalen {
namespace {

std::array<double, 3> Channels(Rgb c) {
  return {static_cast<double>(RedOf(c)), static_cast<double>(GreenOf(c)),
          static_cast<double>(BlueOf(c))};
}

std::uint8_t Byte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

double LeastGroundAlpha(Rgb ground, Rgb pixel) {
  const auto g = Channels(ground), p = Channels(pixel);
  double alpha = 0;
  for (std::size_t c = 0; c < 3; ++c) {
    // For example, a channel with ground 200 and pixel 227 needs alpha 27 / 55 ≈ 0.49. Neither
    // divisor can be zero: a channel cannot exceed a ground of 255 or fall below a ground of 0.
    if (p[c] > g[c]) alpha = std::max(alpha, (p[c] - g[c]) / (255.0 - g[c]));
    if (p[c] < g[c]) alpha = std::max(alpha, (g[c] - p[c]) / g[c]);
  }
  return std::min(alpha, 1.0);
}

BlendShare ShareAlong(Rgb ground, Rgb pixel, Rgb artwork) {
  const auto g = Channels(ground), p = Channels(pixel), a = Channels(artwork);
  double along = 0, length = 0;
  for (std::size_t c = 0; c < 3; ++c) {
    along += (p[c] - g[c]) * (a[c] - g[c]);
    length += (a[c] - g[c]) * (a[c] - g[c]);
  }
  const double share = length > 0 ? along / length : 0;
  double offWay = 0;
  for (std::size_t c = 0; c < 3; ++c)
    offWay = std::max(offWay, std::abs(p[c] - (g[c] + share * (a[c] - g[c]))));
  return {share, offWay};
}

std::array<std::uint8_t, 4> UnmixGround(Rgb ground, Rgb pixel, std::optional<Rgb> artwork) {
  const auto g = Channels(ground), p = Channels(pixel);
  double alpha = LeastGroundAlpha(ground, pixel);
  if (artwork && *artwork != ground) {
    // Keeping alpha at least LeastGroundAlpha keeps the solved colour within 0 to 255.
    alpha = std::clamp(ShareAlong(ground, pixel, *artwork).share, alpha, 1.0);
  }
  const std::uint8_t alphaByte = Byte(alpha * 255.0);
  // A zero alpha would divide by zero below, so the pixel's own colour is kept at full
  // transparency.
  if (alphaByte == 0) {
    return {static_cast<std::uint8_t>(RedOf(pixel)), static_cast<std::uint8_t>(GreenOf(pixel)),
            static_cast<std::uint8_t>(BlueOf(pixel)), 0};
  }
  std::array<std::uint8_t, 4> out{};
  for (std::size_t c = 0; c < 3; ++c) out[c] = Byte((p[c] - (1.0 - alpha) * g[c]) / alpha);
  out[3] = alphaByte;
  return out;
}

std::array<std::uint8_t, 4> OverShadow(std::array<std::uint8_t, 4> pixel, double shadowAlpha) {
  const double alpha = pixel[3] / 255.0;
  const double total = alpha + (1 - alpha) * shadowAlpha;
  if (total <= 0) return {0, 0, 0, 0};
  std::array<std::uint8_t, 4> out{};
  for (std::size_t c = 0; c < 3; ++c) out[c] = Byte(pixel[c] * alpha / total);
  out[3] = Byte(total * 255.0);
  return out;
}

}  // namespace orvalen
