// Makes the images of a modern icon from one source picture: one square image per
// requested side, made transparent, fitted and resized as asked, stored as a 32-bit bitmap
// image with alpha or, from a chosen side up, as a PNG image; or at 4, 8, 16 or 24 bits with
// an AND mask. The source arrives row by row, so a large picture is never held whole.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "convert/icon_pictures.h"
#include "convert/palette_kind.h"
#include "convert/picture_transparency.h"
#include "format/icon_block.h"
#include "raster/color.h"
#include "raster/palette_mapping.h"

namespace orvalen {

class ModernIconMaker {
 public:
  // `transparency` (kept by reference, past its first pass) clears what becomes transparent
  // in each row before it is resized; when it needs the rows around one, each row goes on
  // once the rows below it within RowsAround::kReach have come.
  ModernIconMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                  std::vector<std::uint32_t> sides, FitMode fit, ResizeFilter filter,
                  const PictureTransparency& transparency, std::uint32_t marginPercent = 0);

  // Row y of the source, straight RGBA, sourceWidth x 4 bytes, each once. Fits an
  // RgbaRowSink.
  void AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba);
  // The square pictures, once every row has been added, in the order of the sides.
  std::vector<RgbaImage> FinishPictures();

 private:
  void AddChanged(std::uint32_t y, const RowsAround& around);
  // Row `y` changed, the last row added being `newest`.
  void AddWaiting(std::uint32_t y, std::uint32_t newest);

  IconPictureMaker m_pictures;
  const PictureTransparency& m_transparency;
  std::uint32_t m_sourceHeight;
  std::vector<std::uint8_t> m_out;
  // The last rows as read, the newest last: the rows waiting to go on and those above them;
  // and which of their pixels are ground.
  std::array<std::vector<std::uint8_t>, 2 * RowsAround::kReach + 1> m_recent, m_recentGround;
};

// The blocks of the pictures. At 32 bits: a PNG image for a side of `pngFrom` and more
// (never when 0), else a 32-bit bitmap image. At 4, 8, 16 and 24 bits every picture is a
// bitmap image of that depth with an AND mask (MakeMaskedBitmapBlock), whatever its side:
// a PNG image inside an icon holds 32-bit RGBA, which is not the depth asked for. At 4 and
// 8 bits each image gets its own table of `palette`, mapped with `dither`.
std::vector<IconBlock> MakeModernBlocks(std::span<const RgbaImage> pictures, std::uint16_t bitCount,
                                        std::uint32_t pngFrom,
                                        PaletteKind palette = PaletteKind::Adaptive,
                                        Dither dither = Dither::None);

}  // namespace orvalen
