// Chooses the colour table of a 4- or 8-bit image for the picture it will hold.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "raster/color.h"
#include "raster/rgba_image.h"

namespace orvalen {

// How many times the chosen colours are moved to the mean of the colours nearest to them.
inline constexpr int kRefinementPasses = 4;

// A table of at most `maxColors` (up to 256) colours for the opaque pixels of `picture`
// (alpha kOpaqueAlphaFrom and more; the others are not counted): first the `fixed` colours,
// as given, then colours chosen for the picture.
//
// When the picture's colours other than the fixed ones fit, they follow the fixed ones
// exactly, in increasing 0x00RRGGBB order, and every pixel finds its own colour. Otherwise
// the pixels are gathered in cells (four levels of each channel; one colour each when
// that leaves fewer than four cells for each colour to choose, as in a gradient of one
// hue), and the cells are cut into boxes: each time the box whose pixels lie furthest from
// their mean, at the plane across one channel that leaves the two halves least spread
// (the variance criterion of Wu's quantiser, on the pixels' exact sums). The boxes' means
// are then refined by up to kRefinementPasses passes of k-means, in which the fixed colours
// take their share of the pixels but do not move. Distances are EyeDistance
// (raster/nearest_color.h). The same picture always gives the same table.
//
// Throws std::invalid_argument when maxColors is above 256 or below fixed.size().
std::vector<Rgb> AdaptivePalette(const RgbaImage& picture, std::span<const Rgb> fixed,
                                 std::size_t maxColors);

}  // namespace orvalen
