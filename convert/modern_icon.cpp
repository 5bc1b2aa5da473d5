/*
 * Passes each source row through the transparency before the resizer, then turns the finished
 * pictures into icon blocks. A row goes straight on when there is no transparency or the picture's
 * own alpha is used. It is changed alone when the rule needs no neighbours. Otherwise it waits in
 * a window of the last 2 * kReach + 1 rows until kReach rows below it have come. MakeModernBlocks
 * picks each picture's block from the depth and the picture's longer side.
 */
#include "convert/modern_icon.h"

#include <algorithm>

#include "convert/masked_block.h"

namespace orvalen {

ModernIconMaker::ModernIconMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                                 std::vector<std::uint32_t> sides, FitMode fit, ResizeFilter filter,
                                 const PictureTransparency& transparency,
                                 std::uint32_t marginPercent)
    : m_pictures(sourceWidth, sourceHeight, std::move(sides), fit, filter, marginPercent),
      m_transparency(transparency),
      m_sourceHeight(sourceHeight) {}

void ModernIconMaker::AddChanged(std::uint32_t y, const RowsAround& around) {
  m_out.resize(around.rows[RowsAround::kReach].size());
  m_transparency.Apply(y, around, m_out);
  m_pictures.AddRow(y, m_out);
}

void ModernIconMaker::AddWaiting(std::uint32_t y, std::uint32_t newest) {
  RowsAround around;
  for (std::uint32_t i = 0; i < around.rows.size(); ++i) {
    // Slot i takes row y - kReach + i, and a row `age` rows older than the newest sits at index
    // size - 1 - age. With y = newest - kReach, slot kReach has age kReach and index kReach, the
    // middle. Rows above 0 or older than the window stay empty.
    const std::int64_t row = std::int64_t{y} + i - RowsAround::kReach;
    const std::int64_t age = std::int64_t{newest} - row;  // 0: the newest row
    if (row >= 0 && age >= 0 && age < static_cast<std::int64_t>(m_recent.size())) {
      const std::size_t recent = m_recent.size() - 1 - static_cast<std::size_t>(age);
      around.rows[i] = m_recent[recent];
      around.grounds[i] = m_recentGround[recent];
    }
  }
  AddChanged(y, around);
}

void ModernIconMaker::AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  const TransparencyUsed::Kind kind = m_transparency.Used().kind;
  if (kind == TransparencyUsed::Kind::None || kind == TransparencyUsed::Kind::Alpha) {
    m_pictures.AddRow(y, rgba);
    return;
  }
  if (!m_transparency.NeedsNeighbours()) {
    RowsAround around;
    around.rows[RowsAround::kReach] = rgba;
    AddChanged(y, around);
    return;
  }
  // A row goes on once the rows below it within reach have come; the last rows at once.
  std::rotate(m_recent.begin(), m_recent.begin() + 1, m_recent.end());
  std::rotate(m_recentGround.begin(), m_recentGround.begin() + 1, m_recentGround.end());
  m_recent.back().assign(rgba.begin(), rgba.end());
  m_recentGround.back().resize(rgba.size() / 4);
  m_transparency.MarkGround(y, rgba, m_recentGround.back());
  constexpr std::uint32_t kReach = RowsAround::kReach;
  if (y >= kReach) AddWaiting(y - kReach, y);
  // The last row flushes rows y - kReach + 1 to y, which no later row will release. A picture
  // shorter than kReach rows releases every row here.
  if (y + 1 == m_sourceHeight) {
    for (std::uint32_t row = y >= kReach ? y - kReach + 1 : 0; row <= y; ++row) AddWaiting(row, y);
  }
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
    // A pngFrom of 0 never makes a PNG. With pngFrom 256, a 256-pixel picture becomes a PNG and a
    // 48-pixel one a 32-bit bitmap.
    const bool png = pngFrom != 0 && side >= pngFrom;
    blocks.push_back(png ? MakePngBlock(picture) : MakeBitmapBlock32(picture));
  }
  return blocks;
}

}  // namespace orvalen
