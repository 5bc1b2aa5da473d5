// Encodes a picture as a PNG file of 8-bit RGBA (colour type 6), not interlaced, with
// three chunks only: IHDR, IDAT and IEND. Each row takes the filter that leaves the
// smallest sum of absolute differences, and zlib compresses with fixed settings, so the
// same picture always gives the same bytes (with the same zlib).
#pragma once

#include <cstdint>
#include <vector>

#include "raster/rgba_image.h"

namespace orvalen {

std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

}  // namespace orvalen
