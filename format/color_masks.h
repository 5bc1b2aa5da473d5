// Bitmaps whose 16- or 32-bit pixels are laid out by three colour masks (BI_BITFIELDS),
// such as the common 5-6-5 layout. The reader and the colour census turn their pixels into
// the plain layout (5-5-5 for 16 bits, 8-8-8 for 32 bits) that the rest of the engine
// knows, so such a bitmap converts like any other.
#pragma once

#include <cstdint>
#include <optional>

#include "format/packed_dib.h"

namespace orvalen {

inline constexpr std::uint32_t kBitfieldsCompression = 3;
inline constexpr std::uint32_t kColorMasksSize = 12;  // red, green, blue, after the info header

struct ColorMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
};

// True when the header says that colour masks follow it.
bool HasColorMasks(const BitmapInfoHeader& header);

// The masks from their 12 bytes, when they describe a usable layout: each non-empty, of
// contiguous bits, inside the pixel and apart from the others.
std::optional<ColorMasks> ReadColorMasks(const std::uint8_t* bytes, std::uint16_t bitCount);

// A pixel's value in the plain layout of its depth.
std::uint32_t PlainSample(std::uint32_t raw, const ColorMasks& masks, std::uint16_t bitCount);

// Rewrites `rowCount` rows of `width` pixels, `rowSize` bytes apart, in the plain layout.
void MakeRowsPlain(std::uint8_t* rows, std::uint64_t rowCount, std::uint64_t rowSize,
                   std::uint64_t width, std::uint16_t bitCount, const ColorMasks& masks);

}  // namespace orvalen
