// Makes the images of a modern icon from one source picture: one square image per
// requested side, fitted and resized as asked, stored as a 32-bit bitmap image with alpha
// or, from a chosen side up, as a PNG image; or at 4, 8, 16 or 24 bits with an AND mask. The source
// arrives row by row, top row first, so a large picture is never held whole.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "convert/icon_pictures.h"
#include "format/icon_block.h"
#include "raster/color.h"

namespace orvalen {

// Which colour of the source becomes transparent (alpha 0) before any resizing, on top of
// the alpha the source carries.
enum class TransparentColor {
  None,     // only the source's own alpha
  TopLeft,  // the colour of the source's top-left pixel
  Given,    // ModernIconRecipe::color
};

struct ModernIconRecipe {
  std::vector<std::uint32_t> sides;  // one image per side, in this order; 1 to 256 each
  FitMode fit = FitMode::Stretch;
  ResizeFilter filter = ResizeFilter::Nearest;
  std::uint16_t bitCount = 32;  // 4, 8, 16, 24 or 32
  std::uint32_t pngFrom = 256;  // at 32 bits, sides of this many pixels and more are stored
                                // as PNG; 0: never
  TransparentColor transparent = TransparentColor::None;
  Rgb color = 0;  // with TransparentColor::Given; red, green and blue are compared
};

class ModernIconMaker {
 public:
  ModernIconMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight, ModernIconRecipe recipe);

  // Row y of the source, straight RGBA, sourceWidth x 4 bytes. Rows come top row first
  // (the top-left pixel names the transparent colour), each once. Fits an RgbaRowSink.
  void AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba);
  // The square pictures, once every row has been added, in the order of the sides.
  std::vector<RgbaImage> FinishPictures();

 private:
  ModernIconRecipe m_recipe;
  IconPictureMaker m_pictures;
  bool m_keyKnown = false;
  Rgb m_key = 0;
  std::vector<std::uint8_t> m_row;
};

// The blocks of the pictures. At 32 bits: a PNG image for a side of `pngFrom` and more
// (never when 0), else a 32-bit bitmap image. At 4, 8, 16 and 24 bits every picture is a
// bitmap image of that depth with an AND mask (MakeMaskedBitmapBlock), whatever its side:
// a PNG image inside an icon holds 32-bit RGBA, which is not the depth asked for.
std::vector<IconBlock> MakeModernBlocks(std::span<const RgbaImage> pictures, std::uint16_t bitCount,
                                        std::uint32_t pngFrom);

}  // namespace orvalen
