// The transparency mask of a classic icon image: one colour becomes transparent.
#pragma once

#include <cstdint>
#include <optional>

#include "format/icon_image.h"
#include "raster/color.h"

namespace orvalen {

// Makes every pixel of `color` (a COLORREF; nothing: the colour of the pixel at column, row)
// transparent: its AND bit set and its colour black, while black pixels elsewhere become
// RGB(1, 1, 1) (or the nearest colour the image holds) so that they stay opaque, unless black
// is the colour keyed. Without memory for the work, the image stays unmasked.
void MaskImageColor(IconImage& image, std::int32_t column, std::int32_t row,
                    std::optional<ColorRef> color);

}  // namespace orvalen
