// The distance between colours as the quantiser and the palette mapping measure it, and
// the search for the palette entry nearest to a colour under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/color.h"

namespace orvalen {

// Squared differences of red, green and blue, weighted 3 : 4 : 2. The eye tells greens
// apart best and blues worst; plain luma weights (0.30, 0.59, 0.11) would let blue drift
// until skies and robes turn grey, so blue keeps half the weight of green. The weights
// act on the stored (gamma-encoded) values, which are already close to even steps of
// lightness.
inline constexpr int kRedWeight = 3;
inline constexpr int kGreenWeight = 4;
inline constexpr int kBlueWeight = 2;
inline constexpr int kWeightSum = kRedWeight + kGreenWeight + kBlueWeight;

inline constexpr int EyeDistance(int dr, int dg, int db) {
  return kRedWeight * dr * dr + kGreenWeight * dg * dg + kBlueWeight * db * db;
}

// Finds the nearest entry of a palette of 1 to 256 colours. The entries are kept sorted
// by their weighted sum of channels; two colours whose sums differ by k are at least
// k * k / kWeightSum apart, so the search walks out from the colour's own sum and stops
// on each side once no entry further out can be nearer.
class NearestColor {
 public:
  // Throws std::invalid_argument for an empty palette or one of more than 256 entries.
  explicit NearestColor(std::span<const Rgb> palette);

  // The index of the entry nearest to the colour; among entries as near, the lowest.
  // `guess`, an entry likely to be near (a neighbour's, the last answer for this colour),
  // only makes the search shorter: the answer is the same whatever it is.
  std::uint8_t Find(int red, int green, int blue, std::uint8_t guess = 0) const;

 private:
  struct Entry {
    int key;  // the weighted sum of the channels
    int red, green, blue;
    std::uint8_t index;
  };
  std::vector<Entry> m_entries;  // by key, then index
  std::vector<Entry> m_byIndex;  // in palette order
};

}  // namespace orvalen
