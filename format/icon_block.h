// One image of an icon file as the file holds it: the bytes of its block and what its
// directory entry says of it. A classic image (its IconImage block), a 32-bit bitmap
// image and a PNG image all go into a file in this one form, so one directory writer
// serves them all.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/rgba_image.h"

namespace orvalen {

// The largest side an icon's directory can state (as 0).
inline constexpr std::uint32_t kMaxIconSide = 256;

struct IconBlock {
  std::uint32_t width = 0;   // pixels, 1 to 256; the entry stores the low 8 bits (256 as 0)
  std::uint32_t height = 0;  // the picture's height, not the doubled height of a bitmap header
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::vector<std::uint8_t> bytes;
};

// A 32-bit bitmap image: a 40-byte BITMAPINFOHEADER (height doubled, 1 plane, 32 bits,
// BI_RGB, every other field 0), the rows bottom first as blue, green, red and straight
// alpha, then the AND mask with a bit set wherever alpha is below 128, for readers that
// ignore alpha. Fully transparent pixels are stored as 0 in all four bytes. The picture
// is at most 256 pixels on each side.
IconBlock MakeBitmapBlock32(const RgbaImage& picture);

// The AND mask of a picture into `andRows` (AndRowBytes(width) x height bytes, zero): rows
// bottom first, a bit set wherever alpha is below 128.
void StoreAndMask(const RgbaImage& picture, std::uint8_t* andRows);

// A PNG image: the picture as a PNG file of 8-bit RGBA, stated in the directory as 1
// plane of 32 bits. At most 256 pixels on each side.
IconBlock MakePngBlock(const RgbaImage& picture);

}  // namespace orvalen
