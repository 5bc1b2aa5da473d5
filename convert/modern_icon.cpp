#include "convert/modern_icon.h"

#include <algorithm>

#include "convert/masked_block.h"

namespace orvalen {

ModernIconMaker::ModernIconMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                                 std::vector<std::uint32_t> sides, FitMode fit, ResizeFilter filter,
                                 const PictureTransparency& transparency,
                                 std::uint32_t marginPercent)
    : m_pictures(sourceWidth, sourceHeight, std::move(sides), fit, filter, marginPercent),
      m_transparency(transparency) {}

void ModernIconMaker::AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  if (m_transparency.Used().kind == TransparencyUsed::Kind::None ||
      m_transparency.Used().kind == TransparencyUsed::Kind::Alpha) {
    m_pictures.AddRow(y, rgba);
    return;
  }
  m_row.assign(rgba.begin(), rgba.end());
  m_transparency.Apply(y, m_row);
  m_pictures.AddRow(y, m_row);
}

std::vector<RgbaImage> ModernIconMaker::FinishPictures() { return m_pictures.Finish(); }

std::vector<IconBlock> MakeModernBlocks(std::span<const RgbaImage> pictures, std::uint16_t bitCount,
                                        std::uint32_t pngFrom, PaletteKind palette, Dither dither) {
  std::vector<IconBlock> blocks;
  blocks.reserve(pictures.size());
  for (const RgbaImage& picture : pictures) {
    if (bitCount != 32) {
      blocks.push_back(MakeMaskedBitmapBlock(picture, bitCount, palette, dither));
      continue;
    }
    const std::uint32_t side = std::max(picture.Width(), picture.Height());
    const bool png = pngFrom != 0 && side >= pngFrom;
    blocks.push_back(png ? MakePngBlock(picture) : MakeBitmapBlock32(picture));
  }
  return blocks;
}

}  // namespace orvalen
