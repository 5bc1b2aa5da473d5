// Icon images for tests: prepared and filled from a bitmap file as the conversion job does
// it, and read back pixel by pixel.
#pragma once

#include <algorithm>
#include <string>

#include "convert/icon_builder.h"

namespace orvalen::test {

// A blank width x height image of `bits` bits.
inline IconImage PreparedImage(CIconBuilder& builder, std::uint32_t width, std::uint32_t height,
                               std::uint32_t bits) {
  IconImage image;
  image.width = width;
  image.height = height;
  image.bitCount = bits;
  builder.PrepareImage(image);
  return image;
}

// The same, filled from the bitmap at `path`; still blank when it does not convert.
inline IconImage FilledImage(CIconBuilder& builder, const std::string& path, std::uint32_t width,
                             std::uint32_t height, std::uint32_t bits, int stretch = 0) {
  IconImage image = PreparedImage(builder, width, height, bits);
  (void)builder.LoadAndFill(path, image, stretch);
  return image;
}

// The image's picture as a DIB: its header with the picture's height, its table, its XOR rows.
inline PackedDib XorPicture(const IconImage& image) {
  std::vector<std::uint8_t> bytes(image.block.begin(), image.block.begin() + image.andOffset());
  PackedDib dib = *PackedDib::FromBytes(std::move(bytes));
  BitmapInfoHeader h = dib.Header();
  h.biHeight /= 2;
  dib.SetHeader(h);
  return dib;
}

// The AND bit of pixel (x, y), y counted from the top: 1 is transparent.
inline int AndBit(const IconImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* row = image.andBits() + AndRowBytes(image.width) * (image.height - 1 - y);
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace orvalen::test
