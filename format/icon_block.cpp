/*
 * Builds the blocks of an icon file from an RGBA picture: either a 32-bit bitmap followed by its
 * AND mask, or a PNG. Both builders check the size first and throw std::length_error unless each
 * side is 1 to 256 pixels.
 */
#include "format/icon_block.h"

#include <stdexcept>

#include "format/icon_image.h"
#include "format/packed_dib.h"
#include "format/png_writer.h"

namespace orvalen {
namespace {

constexpr std::uint16_t kModernBitCount = 32;
constexpr std::uint8_t kOpaqueFromAlpha = 128;  // alpha below this sets the AND bit

void RequireIconSize(const RgbaImage& picture) {
  if (picture.Width() == 0 || picture.Height() == 0 || picture.Width() > kMaxIconSide ||
      picture.Height() > kMaxIconSide) {
    throw std::length_error("an icon image is 1 to 256 pixels on each side");
  }
}

}  // namespace

IconBlock MakeBitmapBlock32(const RgbaImage& picture) {
  RequireIconSize(picture);
  const std::uint32_t width = picture.Width(), height = picture.Height();
  const std::size_t xorRowBytes = picture.RowBytes();
  IconBlock block{width, height, 1, kModernBitCount, {}};
  // The block is zero-filled, so transparent pixels and clear mask bits need no writing. The
  // header's height is doubled to cover both the colour rows and the AND mask that follows them.
  block.bytes.assign(kInfoHeaderSize + (xorRowBytes + AndRowBytes(width)) * height, 0);

  WriteInfoHeader(block.bytes.data(),
                  PlainInfoHeader(static_cast<std::int32_t>(width),
                                  static_cast<std::int32_t>(2 * height), kModernBitCount));

  std::uint8_t* xorRows = block.bytes.data() + kInfoHeaderSize;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = picture.Row(height - 1 - y).data();  // rows are stored bottom first
    std::uint8_t* out = xorRows + xorRowBytes * y;
    for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
      const std::uint8_t alpha = in[3];
      if (alpha == 0) continue;  // stays 0, 0, 0, 0
      // RGBA comes in, and blue, green, red and alpha go out.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = alpha;
    }
  }
  // The AND mask starts right after the last colour row.
  StoreAndMask(picture, xorRows + xorRowBytes * height);
  return block;
}

void StoreAndMask(const RgbaImage& picture, std::uint8_t* andRows) {
  const std::uint32_t width = picture.Width(), height = picture.Height();
  const std::size_t andRowBytes = AndRowBytes(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = picture.Row(height - 1 - y).data();  // rows are stored bottom first
    std::uint8_t* mask = andRows + andRowBytes * y;
    for (std::uint32_t x = 0; x < width; ++x, in += 4) {
      // Bits fill each byte from its high end, so x = 9 sets 0x40 in byte 1. The code only ORs
      // bits in, so the buffer must start zeroed. Alpha 127 sets a bit and 128 does not.
      if (in[3] < kOpaqueFromAlpha) mask[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
}

IconBlock MakePngBlock(const RgbaImage& picture) {
  RequireIconSize(picture);
  return {picture.Width(), picture.Height(), 1, kModernBitCount, EncodePng(picture)};
}

}  // namespace orvalen
