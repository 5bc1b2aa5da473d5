// One row of a plain bitmap's pixels as straight RGBA: palette indices looked up (an index
// past the palette shows black), 16-bit pixels as their five-bit channels shifted up, and a
// 32-bit pixel's fourth byte kept as its alpha or made opaque. Every reader that hands
// bitmap rows on as RGBA goes through it, so that they all show the same picture.
#pragma once

#include <cstdint>
#include <span>

namespace orvalen {

// Writes `width` pixels of `row`, stored at `bitCount` bits (1, 4, 8, 16, 24 or 32), into
// `rgba` (width x 4 bytes). `palette` holds the RGBQUAD entries that indices reach.
// `keepAlpha`: a 32-bit row's fourth bytes are alpha; otherwise every pixel is opaque.
void PlainRowToRgba(std::uint16_t bitCount, const std::uint8_t* row, std::uint32_t width,
                    std::span<const std::uint8_t> palette, bool keepAlpha,
                    std::span<std::uint8_t> rgba);

// Whether any fourth byte of the first `width` pixels of a 32-bit row is not 0.
bool RowCarriesAlpha(const std::uint8_t* row, std::uint32_t width);

}  // namespace orvalen
