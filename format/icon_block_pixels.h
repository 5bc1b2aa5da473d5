// The pixels of one icon image as a reader shows them: straight RGBA, the top row first.
// A PNG image is decoded. A bitmap image's colours come from its XOR rows (through its
// colour table at 1, 4 and 8 bits; 16 bits as 5-5-5), its transparency from its alpha at
// 32 bits when any pixel's alpha is not 0, else from its AND mask (a set bit: transparent).
// The block is checked before anything is read from it: a 40-byte or longer header, 1
// plane, no compression, a side of 1 to 256 pixels, and every byte the rows need.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "format/icon_block.h"
#include "raster/rgba_image.h"

namespace orvalen {

// Where the parts of a bitmap image lie in its block, from its header alone.
struct IconBitmapLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // the picture's, half the header's
  std::uint16_t bitCount = 0;
  std::uint32_t colors = 0;  // entries of the colour table
  std::uint64_t xorOffset = 0;
  std::uint64_t andOffset = 0;
  std::uint64_t blockBytes = 0;  // to the end of the last AND row
};

// The layout a bitmap image's header (its first 40 bytes or more) states, or nothing when
// the header makes no icon image by the rules above.
std::optional<IconBitmapLayout> IconBitmapLayoutOf(std::span<const std::uint8_t> header);

// Nothing when the block is not a well-formed PNG or bitmap image.
std::optional<RgbaImage> IconBlockPixels(std::span<const std::uint8_t> block);

}  // namespace orvalen
