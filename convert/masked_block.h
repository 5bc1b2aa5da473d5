// Icon images at 4, 8, 16 and 24 bits made from a straight RGBA picture: the colours as
// the depth holds them and an AND mask for transparency, as the classic images are.
#pragma once

#include <cstdint>

#include "convert/palette_kind.h"
#include "format/icon_block.h"
#include "raster/palette_mapping.h"
#include "raster/rgba_image.h"

namespace orvalen {

// A bitmap image of `bitCount` bits (4, 8, 16 or 24): a 40-byte BITMAPINFOHEADER (height
// doubled, 1 plane, BI_RGB, every other field 0), the colour table, the XOR rows bottom
// first and the AND mask. Alpha below 128 sets the AND bit and stores black; otherwise
// alpha is ignored and the pixel keeps its colour as nearly as the depth holds it:
//   4 bits   Adaptive: 16 colours of the picture (AdaptivePalette), black among them
//            first when a pixel is transparent; Stock: the stock 16-colour palette;
//   8 bits   black and RGB(1, 1, 1), then Adaptive: 254 colours of the picture; Stock:
//            the picture's own colours in the order its stored rows show them (the colour
//            census), up to 254, the rest to the nearest entry;
//   16 bits  five bits per channel;  24 bits  the colour itself.
// A picture whose opaque colours fit the adaptive table keeps every one of them exactly.
// At 4 and 8 bits each pixel takes the nearest entry, or with Dither::FloydSteinberg the
// entries that spread its error (MapToPalette); 16 and 24 bits do not dither. The picture
// is 1 to 256 pixels on each side; throws std::invalid_argument for another depth and
// std::length_error for another size.
IconBlock MakeMaskedBitmapBlock(const RgbaImage& picture, std::uint16_t bitCount,
                                PaletteKind palette = PaletteKind::Adaptive,
                                Dither dither = Dither::None);

}  // namespace orvalen
