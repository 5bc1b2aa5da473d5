// Copying pixels from one surface to another, always through their colours: each source
// pixel's colour is stored as the nearest colour the destination holds, also between
// surfaces of the same depth and table (a colour that stands at several entries lands on
// the lowest of them).
#pragma once

#include <cstdint>
#include <vector>

#include "raster/surface.h"

namespace orvalen {

// Copies the width x height rectangle at the top-left of `source` to the top-left of
// `destination`. Destination pixels whose source position lies outside the source keep
// their value; positions outside the destination are not drawn.
void CopyPixels(Surface& destination, const SurfaceView& source, std::int32_t width,
                std::int32_t height);

// Draws the whole source onto the whole destination, dropping or repeating rows and
// columns: destination pixel (x, y) takes the colour of source pixel
// ((2x + 1) * sourceWidth / (2 * width), (2y + 1) * sourceHeight / (2 * height)), the one
// under its centre; colours are never blended.
void StretchPixels(Surface& destination, const SurfaceView& source);

// The source positions, along one axis, that StretchPixels takes for destination positions
// 0 to length - 1: (2d + 1) * sourceLength / (2 * length). Empty unless length > 0.
std::vector<std::int32_t> CentreSamples(std::int32_t sourceLength, std::int32_t length);

}  // namespace orvalen
