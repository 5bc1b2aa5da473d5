/*
 * Implements the weighted nearest-colour search. The constructor keeps each palette entry twice,
 * once sorted by key and once in palette order. Find starts from the guessed entry's distance as
 * its bound, then walks outward in both directions from the query's position in the sorted list.
 */
#include "raster/nearest_color.h"

#include <algorithm>
#include <stdexcept>

namespace orvalen {
namespace {

// Uses the same weights as EyeDistance, which is what makes the header's bound between keys and
// distances hold; white gives 9 * 255 = 2295, the largest key.
constexpr int KeyOf(int red, int green, int blue) {
  return kRedWeight * red + kGreenWeight * green + kBlueWeight * blue;
}

}  // namespace

NearestColor::NearestColor(std::span<const Rgb> palette) {
  if (palette.empty() || palette.size() > 256)
    throw std::invalid_argument("a palette has 1 to 256 entries");
  m_entries.reserve(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int r = static_cast<int>(RedOf(palette[i]));
    const int g = static_cast<int>(GreenOf(palette[i]));
    const int b = static_cast<int>(BlueOf(palette[i]));
    m_entries.push_back({KeyOf(r, g, b), r, g, b, static_cast<std::uint8_t>(i)});
  }
  // Copied before sorting, so `guess` indexes entries in palette order.
  m_byIndex = m_entries;
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.index < b.index;
  });
}

std::uint8_t NearestColor::Find(int red, int green, int blue, std::uint8_t guess) const {
  const int key = KeyOf(red, green, blue);
  const auto start = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                      [](const Entry& e, int k) { return e.key < k; });
  // A guess beyond the palette falls back to entry 0, so any byte is a valid guess.
  const Entry& guessed = m_byIndex[guess < m_byIndex.size() ? guess : 0];
  int best = EyeDistance(guessed.red - red, guessed.green - green, guessed.blue - blue);
  std::uint8_t bestIndex = guessed.index;
  // Whether an entry whose key lies `gap` away may still be as near as the best.
  const auto reachable = [&](int gap) {
    // With best 18, gaps up to 12 are still walked (144 <= 9 * 18 = 162) and 13 stops the walk;
    // `<=` keeps entries that could tie, so a lower index can still win.
    return static_cast<std::int64_t>(gap) * gap <= std::int64_t{kWeightSum} * best;
  };
  const auto consider = [&](const Entry& e) {
    const int d = EyeDistance(e.red - red, e.green - green, e.blue - blue);
    if (d < best || (d == best && e.index < bestIndex)) {
      best = d;
      bestIndex = e.index;
    }
  };
  for (auto it = start; it != m_entries.end() && reachable(it->key - key); ++it) consider(*it);
  // The upward walk covers start and the keys above it; this one begins at the entry just before
  // start.
  for (auto it = start; it != m_entries.begin() && reachable(key - std::prev(it)->key); --it)
    consider(*std::prev(it));
  return bestIndex;
}

}  // namespace orvalen
