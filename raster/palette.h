// The colour table of a palettized surface, and the search for the entry nearest to a
// colour, which every transfer onto such a surface makes for every pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/color.h"

namespace orvalen {

class Palette {
 public:
  Palette() = default;
  // A palette holds at most 256 entries, as an 8-bit pixel addresses no more.
  static constexpr std::size_t kMaxEntries = 256;

  // The first `maxEntries` entries of a table of RGBQUAD entries (fourth bytes dropped).
  Palette(std::span<const std::uint8_t> rgbQuads, std::size_t maxEntries);

  std::size_t Size() const { return m_colors.size(); }
  // The colour of an entry; black for an index beyond the table.
  Rgb Color(std::size_t index) const { return index < m_colors.size() ? m_colors[index] : 0; }

  // The entry nearest to `color`: the smallest squared distance in red, green and blue; on
  // a tie the lowest index. 0 for an empty table. Answers are cached, so a picture with
  // few colours costs one search per colour, not per pixel.
  std::uint8_t Nearest(Rgb color);

 private:
  std::uint8_t Search(Rgb color) const;

  void GrowCache();

  std::vector<Rgb> m_colors;
  // Direct-mapped cache of Nearest: slot key = colour | kCacheFilled (0 = empty slot). It
  // starts small, as most pictures show few colours, and grows (emptied) each time it has
  // missed as often as it has slots, up to 2^14 slots.
  static constexpr unsigned kFirstCacheBits = 8;
  static constexpr unsigned kMaxCacheBits = 14;
  static constexpr std::uint32_t kCacheFilled = 0x01000000u;
  std::vector<std::uint32_t> m_cacheKeys;
  std::vector<std::uint8_t> m_cacheIndex;
  unsigned m_cacheBits = 0;
  std::size_t m_cacheMisses = 0;
};

// The 16 colours used for 4-bit images made from other depths: the first 16 entries of
// the system's stock default palette, as Windows and Wine report them, so that every
// platform writes the same icon.
const std::array<Rgb, 16>& StockPaletteColors();

}  // namespace orvalen
