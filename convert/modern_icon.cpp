#include "convert/modern_icon.h"

#include <algorithm>

#include "convert/masked_block.h"

namespace orvalen {

ModernIconMaker::ModernIconMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                                 ModernIconRecipe recipe)
    : m_recipe(std::move(recipe)),
      m_pictures(sourceWidth, sourceHeight, m_recipe.sides, m_recipe.fit, m_recipe.filter),
      m_keyKnown(m_recipe.transparent == TransparentColor::Given),
      m_key(m_recipe.color) {}

void ModernIconMaker::AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  if (m_recipe.transparent == TransparentColor::None) {
    m_pictures.AddRow(y, rgba);
    return;
  }
  if (!m_keyKnown && y == 0 && rgba.size() >= 4) {
    m_key = MakeRgb(rgba[0], rgba[1], rgba[2]);
    m_keyKnown = true;
  }
  m_row.assign(rgba.begin(), rgba.end());
  if (m_keyKnown) {
    for (std::size_t i = 0; i + 4 <= m_row.size(); i += 4) {
      if (MakeRgb(m_row[i], m_row[i + 1], m_row[i + 2]) == m_key) m_row[i + 3] = 0;
    }
  }
  m_pictures.AddRow(y, m_row);
}

std::vector<RgbaImage> ModernIconMaker::FinishPictures() { return m_pictures.Finish(); }

std::vector<IconBlock> MakeModernBlocks(std::span<const RgbaImage> pictures, std::uint16_t bitCount,
                                        std::uint32_t pngFrom) {
  std::vector<IconBlock> blocks;
  blocks.reserve(pictures.size());
  for (const RgbaImage& picture : pictures) {
    if (bitCount != 32) {
      blocks.push_back(MakeMaskedBitmapBlock(picture, bitCount));
      continue;
    }
    const std::uint32_t side = std::max(picture.Width(), picture.Height());
    const bool png = pngFrom != 0 && side >= pngFrom;
    blocks.push_back(png ? MakePngBlock(picture) : MakeBitmapBlock32(picture));
  }
  return blocks;
}

}  // namespace orvalen
