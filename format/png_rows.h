// Turning the inflated rows of a PNG into RGBA pixels: undoing each row's filter, then
// widening its samples to 8-bit red, green, blue and alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "format/png_structure.h"

namespace orvalen {

// The filter types of a PNG row.
enum PngFilter : std::uint8_t {
  kFilterNone = 0,
  kFilterSub = 1,
  kFilterUp = 2,
  kFilterAverage = 3,
  kFilterPaeth = 4,
};
inline constexpr std::uint8_t kPngFilterCount = 5;

// The Paeth filter's guess at a byte from its neighbours to the left, above, and above
// left: whichever is closest to left + above - aboveLeft, ties to the left, then above.
inline std::uint8_t PaethPredictor(int left, int above, int aboveLeft) {
  const int p = left + above - aboveLeft;
  const int pa = std::abs(p - left), pb = std::abs(p - above), pc = std::abs(p - aboveLeft);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
  return static_cast<std::uint8_t>(pb <= pc ? above : aboveLeft);
}

// Undoes the filter of one row in place. `row` holds the row without its filter byte,
// `previous` the row above it, already unfiltered (all zero for a pass's first row), of
// the same length. `pixelBytes` is the bytes per complete pixel, at least 1. False for a
// filter type other than 0 to 4.
bool Unfilter(std::uint8_t filterType, std::span<std::uint8_t> row,
              std::span<const std::uint8_t> previous, std::size_t pixelBytes);

// Widens `columns` pixels of an unfiltered row to RGBA, 4 bytes per pixel, into `rgba`:
// grey samples of fewer than 8 bits scaled to the full range (a 4-bit 15 becomes 255),
// 16-bit samples rounded to the nearest 8-bit value (0x00FF gives 1), palette indices looked up (an
// index past the palette gives opaque black), and the colour key of tRNS compared at full depth
// before anything is cut.
void ExpandRow(const PngStructure& png, std::span<const std::uint8_t> row, std::uint32_t columns,
               std::uint8_t* rgba);

}  // namespace orvalen
