/*
 * Converts between straight RGBA bytes and premultiplied float pixels: PremultiplyRow scales each
 * colour by alpha / 255 on the way in, and StoreStraight divides that back out on the way to a
 * byte image, rounding and clamping each channel.
 */
#include "convert/premultiplied_image.h"

#include <algorithm>
#include <cmath>

namespace orvalen {
namespace {

std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

}  // namespace

void PremultiplyRow(std::span<const std::uint8_t> rgba, float* out) {
  for (std::size_t i = 0; i < rgba.size(); i += 4, out += 4) {
    const float alpha = rgba[i + 3];
    const float scale = alpha / 255.0f;
    out[0] = rgba[i] * scale;
    out[1] = rgba[i + 1] * scale;
    out[2] = rgba[i + 2] * scale;
    out[3] = alpha;
  }
}

void StoreStraight(const PremultipliedImage& picture, RgbaImage& target, std::uint32_t left,
                   std::uint32_t top) {
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const float* in = picture.Row(y);
    std::uint8_t* out = target.Row(top + y).data() + std::size_t{left} * 4;
    for (std::uint32_t x = 0; x < picture.width; ++x, in += 4, out += 4) {
      const std::uint8_t alpha = ToByte(in[3]);
      // An alpha below 0.5 rounds to 0, so the pixel is written as all zero rather than dividing
      // its colours by that near-zero alpha.
      if (alpha == 0) {
        std::fill_n(out, 4, 0);
        continue;
      }
      // Premultiplied red 64 at alpha 128 gives 64 * 255 / 128 = 127.5, which lround makes 128.
      const float unscale = 255.0f / in[3];
      out[0] = ToByte(in[0] * unscale);
      out[1] = ToByte(in[1] * unscale);
      out[2] = ToByte(in[2] * unscale);
      out[3] = alpha;
    }
  }
}

}  // namespace orvalen
