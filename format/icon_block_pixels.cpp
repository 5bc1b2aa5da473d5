/*
 * Turns one icon image block, PNG or classic bitmap, into an RGBA picture. IconBlockPixels chooses
 * the decoder by the PNG signature. For a bitmap, IconBitmapLayoutOf checks the header and works
 * out the offsets, and BitmapPixels reads the colour rows and then, unless a 32-bit pixel carries
 * alpha, the AND mask, each bottom row first.
 */
#include "format/icon_block_pixels.h"

#include <algorithm>

#include "format/png_reader.h"
#include "format/png_structure.h"

namespace orvalen {

namespace {

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint64_t RowBytes(std::uint64_t width, std::uint64_t bits) {
  // Rows are padded to whole 32-bit words, so 10 pixels of 24 bits need 30 bytes and take 32.
  return (width * bits + 31) / 32 * 4;
}

bool StartsWithPngSignature(std::span<const std::uint8_t> block) {
  return block.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), block.begin());
}

// The colour index of pixel x in a row of `bits` (1, 4 or 8) bits per pixel.
std::uint32_t IndexAt(const std::uint8_t* row, std::uint32_t x, std::uint16_t bits) {
  const std::uint32_t bit = x * bits;
  // Pixels fill each byte from its high bits. With 4 bits, x = 3 is bit 12, which gives shift 0:
  // the low half of byte 1.
  const std::uint32_t shift = 8 - bits - bit % 8;
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

std::optional<RgbaImage> BitmapPixels(std::span<const std::uint8_t> block) {
  const std::optional<IconBitmapLayout> layout = IconBitmapLayoutOf(block);
  // Refusing a block shorter than its layout keeps every later read of the table, rows and mask
  // inside the block.
  if (!layout || layout->blockBytes > block.size()) return std::nullopt;
  const std::uint32_t w = layout->width, h = layout->height;
  const std::uint16_t bits = layout->bitCount;
  const std::uint64_t colors = layout->colors, xorOffset = layout->xorOffset;
  const std::uint64_t andOffset = layout->andOffset;
  const std::uint32_t headerBytes = U32(block, 0);

  RgbaImage image(w, h);
  bool anyAlpha = false;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = block.data() + xorOffset + RowBytes(w, bits) * (h - 1 - y);
    std::uint8_t* out = image.Row(y).data();
    for (std::uint32_t x = 0; x < w; ++x, out += 4) {
      if (bits <= 8) {
        const std::uint32_t index = IndexAt(row, x, bits);
        if (index >= colors) return std::nullopt;
        // The colour table starts at the header's stated size, each entry stored as blue, green,
        // red, reserved.
        const std::uint8_t* entry = block.data() + headerBytes + index * 4;
        out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
      } else if (bits == 16) {
        const std::uint16_t v = static_cast<std::uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8));
        // Widens 5 bits by repeating their top bits: 31 gives 255 and 16 gives 132.
        const auto five = [](unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
        out[0] = five((v >> 10) & 31), out[1] = five((v >> 5) & 31), out[2] = five(v & 31);
      } else {
        const std::uint8_t* p = row + x * (bits / 8);
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
        if (bits == 32) {
          out[3] = p[3];
          anyAlpha = anyAlpha || p[3] != 0;
        }
      }
    }
  }
  // Alpha is taken from the pixels only when some 32-bit pixel has a non-zero one. Otherwise, and
  // for every other depth, the AND mask sets it, with a set bit meaning transparent.
  if (anyAlpha) return image;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* mask = block.data() + andOffset + RowBytes(w, 1) * (h - 1 - y);
    std::uint8_t* out = image.Row(y).data();
    for (std::uint32_t x = 0; x < w; ++x) {
      out[x * 4 + 3] = IndexAt(mask, x, 1) != 0 ? 0 : 255;
    }
  }
  return image;
}

}  // namespace

std::optional<IconBitmapLayout> IconBitmapLayoutOf(std::span<const std::uint8_t> header) {
  if (header.size() < 40) return std::nullopt;
  const std::uint32_t headerBytes = U32(header, 0);
  const auto width = static_cast<std::int32_t>(U32(header, 4));
  const auto doubledHeight = static_cast<std::int32_t>(U32(header, 8));
  const std::uint16_t planes = U16(header, 12);
  const std::uint16_t bits = U16(header, 14);
  const std::uint32_t compression = U32(header, 16);
  const std::uint32_t colorsUsed = U32(header, 32);
  const bool knownBits =
      bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  // Only uncompressed single-plane bitmaps are accepted, and the height field must be even and
  // twice a side of 1 to 256.
  if (headerBytes < 40 || planes != 1 || compression != 0 || !knownBits || width < 1 ||
      width > static_cast<std::int32_t>(kMaxIconSide) || doubledHeight < 2 ||
      doubledHeight % 2 != 0 || doubledHeight / 2 > static_cast<std::int32_t>(kMaxIconSide)) {
    return std::nullopt;
  }
  IconBitmapLayout layout;
  layout.width = static_cast<std::uint32_t>(width);
  layout.height = static_cast<std::uint32_t>(doubledHeight / 2);
  layout.bitCount = bits;
  // Depths up to 8 bits have biClrUsed table entries, or 2^bits when that field is 0, and never
  // more than 2^bits.
  const std::uint64_t colors = bits > 8 ? 0 : (colorsUsed != 0 ? colorsUsed : 1u << bits);
  if (colors > (1u << (bits > 8 ? 0 : bits))) return std::nullopt;
  layout.colors = static_cast<std::uint32_t>(colors);
  layout.xorOffset = std::uint64_t{headerBytes} + colors * 4;
  layout.andOffset = layout.xorOffset + RowBytes(layout.width, bits) * layout.height;
  // For example, a 32 x 32 4-bit image with a 40-byte header has its colour rows at 104 (16 bytes
  // each) and its AND mask at 616 (4 bytes a row), 744 bytes in all.
  layout.blockBytes = layout.andOffset + RowBytes(layout.width, 1) * layout.height;
  return layout;
}

std::optional<RgbaImage> IconBlockPixels(std::span<const std::uint8_t> block) {
  // A block that does not start with the PNG signature is read as a bitmap.
  if (!StartsWithPngSignature(block)) return BitmapPixels(block);
  auto decoded = DecodePng(block);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

}  // namespace orvalen
