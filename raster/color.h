// Colours as the raster layer passes them around, and the COLORREF form the engine's
// callers speak.
#pragma once

#include <cstdint>

namespace orvalen {

// A colour in the byte order of an RGBQUAD read as a little-endian word, fourth byte
// cleared: 0x00RRGGBB (blue in the low byte). Pixel rows and colour tables store colours
// in this order, so the raster layer works in it throughout.
using Rgb = std::uint32_t;

// A COLORREF: 0x00BBGGRR (red in the low byte).
using ColorRef = std::uint32_t;

// What GetPixel reports for a position outside the surface.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

inline constexpr Rgb MakeRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}
inline constexpr std::uint32_t RedOf(Rgb c) { return (c >> 16) & 0xFF; }
inline constexpr std::uint32_t GreenOf(Rgb c) { return (c >> 8) & 0xFF; }
inline constexpr std::uint32_t BlueOf(Rgb c) { return c & 0xFF; }

// The two orders differ only in where red and blue stand.
inline constexpr ColorRef ToColorRef(Rgb c) {
  return RedOf(c) | (GreenOf(c) << 8) | (BlueOf(c) << 16);
}
inline constexpr Rgb FromColorRef(ColorRef c) {
  return MakeRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace orvalen
