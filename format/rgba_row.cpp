/*
 * Turns one stored bitmap row into RGBA by sending the bit count through DispatchDepth to a ToRgba
 * instance, which reads each pixel with LoadSample and writes four bytes. Indices look the colour
 * up in the palette, and wider samples are split by RedOf, GreenOf and BlueOf.
 */
#include "format/rgba_row.h"

#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

template <unsigned Bits>
void ToRgba(const std::uint8_t* row, std::uint32_t width, std::span<const std::uint8_t> palette,
            bool keepAlpha, std::uint8_t* out) {
  // Alpha is read only at 32 bits with keepAlpha; every other case writes 255.
  const bool alpha = Bits == 32 && keepAlpha;
  const std::size_t entries = palette.size() / 4;
  for (std::uint32_t x = 0; x < width; ++x, out += 4) {
    const std::uint32_t sample = LoadSample<Bits>(row, x);
    if constexpr (Bits <= 8) {
      // An index at or past palette.size() / 4 writes black, e.g. index 7 with a 4-entry palette
      // gives 0, 0, 0.
      if (sample < entries) {
        const std::uint8_t* quad = &palette[std::size_t{sample} * 4];  // blue, green, red
        out[0] = quad[2];
        out[1] = quad[1];
        out[2] = quad[0];
      } else {
        out[0] = out[1] = out[2] = 0;
      }
    } else {
      out[0] = static_cast<std::uint8_t>(RedOf(sample));
      out[1] = static_cast<std::uint8_t>(GreenOf(sample));
      out[2] = static_cast<std::uint8_t>(BlueOf(sample));
    }
    // At 32 bits each pixel is four bytes, so row[4x + 3] is its fourth byte.
    out[3] = alpha ? row[4 * std::size_t{x} + 3] : 255;
  }
}

}  // namespace

void PlainRowToRgba(std::uint16_t bitCount, const std::uint8_t* row, std::uint32_t width,
                    std::span<const std::uint8_t> palette, bool keepAlpha,
                    std::span<std::uint8_t> rgba) {
  DispatchDepth(bitCount, [&](auto depth) {
    ToRgba<decltype(depth)::value>(row, width, palette, keepAlpha, rgba.data());
  });
}

bool RowCarriesAlpha(const std::uint8_t* row, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) {
    if (row[4 * std::size_t{x} + 3] != 0) return true;
  }
  return false;
}

}  // namespace orvalen
