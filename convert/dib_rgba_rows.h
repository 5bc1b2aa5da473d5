// Hands the pixels of a DIB that the bitmap reader made to a row sink as straight RGBA,
// top row first: palette indices looked up, 16-bit pixels as their five-bit channels. A
// 32-bit DIB keeps its fourth byte as alpha, unless that byte is 0 in every pixel (as in
// bitmaps written without alpha), which makes the picture opaque.
#pragma once

#include "format/packed_dib.h"
#include "format/png_reader.h"

namespace orvalen {

void ReadDibRgbaRows(const PackedDib& dib, const RgbaRowSink& sink);

}  // namespace orvalen
