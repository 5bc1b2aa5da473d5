/*
 * Checks the three colour masks that follow a BI_BITFIELDS header and rewrites 16- and 32-bit
 * pixels into the plain 5-5-5 or 8-8-8 layout. ReadColorMasks validates the masks once.
 * PlainSample and MakeRowsPlain then use them on each pixel, and Channel scales each channel to 8
 * bits before it is packed.
 */
#include "format/color_masks.h"

#include <bit>

#include "base/byte_order.h"

namespace orvalen {
namespace {

// The mask must be non-zero, since countr_zero of 0 is 32; ReadColorMasks tests that before
// calling. A contiguous run shifted down is all ones, so adding 1 clears each of its bits: 0x7E0
// becomes 0x3F, and 0x3F & 0x40 is 0.
bool IsContiguous(std::uint32_t mask) {
  const std::uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

// One channel of a raw pixel, scaled to 8 bits.
std::uint32_t Channel(std::uint32_t raw, std::uint32_t mask) {
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  const std::uint32_t value = (raw & mask) >> shift;
  // Channels of 8 or more bits keep their top 8 bits. Narrower ones are scaled with rounding, so a
  // 5-bit 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
  if (width >= 8) return value >> (width - 8);
  const std::uint32_t largest = (1u << width) - 1;
  return (value * 255 + largest / 2) / largest;
}

}  // namespace

bool HasColorMasks(const BitmapInfoHeader& header) {
  return header.biCompression == kBitfieldsCompression &&
         (header.biBitCount == 16 || header.biBitCount == 32);
}

std::optional<ColorMasks> ReadColorMasks(const std::uint8_t* bytes, std::uint16_t bitCount) {
  const ColorMasks masks{LoadU32(bytes), LoadU32(bytes + 4), LoadU32(bytes + 8)};
  const std::uint32_t pixelBits = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  for (const std::uint32_t mask : {masks.red, masks.green, masks.blue}) {
    if (mask == 0 || (mask & ~pixelBits) != 0 || !IsContiguous(mask)) return std::nullopt;
  }
  if ((masks.red & masks.green) != 0 || (masks.red & masks.blue) != 0 ||
      (masks.green & masks.blue) != 0) {
    return std::nullopt;
  }
  return masks;
}

std::uint32_t PlainSample(std::uint32_t raw, const ColorMasks& masks, std::uint16_t bitCount) {
  const std::uint32_t red = Channel(raw, masks.red);
  const std::uint32_t green = Channel(raw, masks.green);
  const std::uint32_t blue = Channel(raw, masks.blue);
  // Each 8-bit channel is cut to 5 bits, with red in the highest place.
  if (bitCount == 16) return (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
  return red << 16 | green << 8 | blue;
}

void MakeRowsPlain(std::uint8_t* rows, std::uint64_t rowCount, std::uint64_t rowSize,
                   std::uint64_t width, std::uint16_t bitCount, const ColorMasks& masks) {
  for (std::uint64_t r = 0; r < rowCount; ++r) {
    std::uint8_t* row = rows + r * rowSize;
    for (std::uint64_t x = 0; x < width; ++x) {
      if (bitCount == 16) {
        StoreU16(row + 2 * x,
                 static_cast<std::uint16_t>(PlainSample(LoadU16(row + 2 * x), masks, 16)));
      } else {
        StoreU32(row + 4 * x, PlainSample(LoadU32(row + 4 * x), masks, 32));
      }
    }
  }
}

}  // namespace orvalen
