/*
 * Holds a table of up to 256 colours read from RGBQUAD bytes, and answers nearest-entry queries
 * with a linear search using unweighted squared distance. A direct-mapped cache sits in front of
 * the search. Nearest builds that cache lazily and enlarges it as misses accumulate.
 */
#include "raster/palette.h"

#include <algorithm>

#include "base/byte_order.h"

namespace orvalen {

Palette::Palette(std::span<const std::uint8_t> rgbQuads, std::size_t maxEntries) {
  // Only whole quads count: 10 bytes with maxEntries 16 give 2 entries.
  const std::size_t count = std::min({rgbQuads.size() / 4, maxEntries, kMaxEntries});
  m_colors.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    m_colors.push_back(LoadU32(&rgbQuads[4 * i]) & 0x00FFFFFFu);
}

std::uint8_t Palette::Nearest(Rgb color) {
  // On the first call there are no slots and no misses, so the cache is built before any slot is
  // read. After that it grows to 2^10, 2^12, then 2^14 slots, each time misses reach the slot
  // count.
  if (m_cacheMisses >= m_cacheKeys.size() && m_cacheBits < kMaxCacheBits) GrowCache();
  const std::size_t slot = (color * 2654435761u) >> (32 - m_cacheBits);
  // The flag bit keeps black (0) distinct from an empty slot.
  const std::uint32_t key = color | kCacheFilled;
  // A collision simply replaces the slot's previous colour.
  if (m_cacheKeys[slot] != key) {
    ++m_cacheMisses;
    m_cacheKeys[slot] = key;
    m_cacheIndex[slot] = Search(color);
  }
  return m_cacheIndex[slot];
}

void Palette::GrowCache() {
  m_cacheBits = m_cacheBits == 0 ? kFirstCacheBits : std::min(m_cacheBits + 2, kMaxCacheBits);
  // Slot positions depend on the bit count, so old entries cannot be kept.
  m_cacheKeys.assign(std::size_t{1} << m_cacheBits, 0);
  m_cacheIndex.assign(std::size_t{1} << m_cacheBits, 0);
  m_cacheMisses = 0;
}

std::uint8_t Palette::Search(Rgb color) const {
  std::size_t best = 0;
  std::uint32_t bestDistance = UINT32_MAX;
  for (std::size_t i = 0; i < m_colors.size(); ++i) {
    const int dr = static_cast<int>(RedOf(color)) - static_cast<int>(RedOf(m_colors[i]));
    const int dg = static_cast<int>(GreenOf(color)) - static_cast<int>(GreenOf(m_colors[i]));
    const int db = static_cast<int>(BlueOf(color)) - static_cast<int>(BlueOf(m_colors[i]));
    const auto distance = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
    // The strict comparison keeps the lowest index on a tie. An exact match ends the scan early.
    // An empty table returns 0.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

const std::array<Rgb, 16>& StockPaletteColors() {
  // Built once, on the first call.
  static const std::array<Rgb, 16> kColors = {
      MakeRgb(0, 0, 0),       MakeRgb(128, 0, 0),     MakeRgb(0, 128, 0),
      MakeRgb(128, 128, 0),   MakeRgb(0, 0, 128),     MakeRgb(128, 0, 128),
      MakeRgb(0, 128, 128),   MakeRgb(192, 192, 192), MakeRgb(192, 220, 192),
      MakeRgb(166, 202, 240), MakeRgb(255, 251, 240), MakeRgb(160, 160, 164),
      MakeRgb(128, 128, 128), MakeRgb(255, 0, 0),     MakeRgb(0, 255, 0),
      MakeRgb(255, 255, 0),
  };
  return kColors;
}

}  // namespace orvalen
