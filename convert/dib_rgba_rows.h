// Hands the pixels of a DIB that the bitmap reader made to a row sink as straight RGBA,
// top row first: palette indices looked up, 16-bit pixels as their five-bit channels. A
// 32-bit DIB keeps its fourth byte as alpha, unless that byte is 0 in every pixel (as in
// bitmaps written without alpha), which makes the picture opaque.
#pragma once

#include "format/packed_dib.h"
#include "format/png_reader.h"

namespace orvalen {

// `keepAlpha`: whether a 32-bit DIB's fourth bytes are alpha, which DibCarriesAlpha tells
// (a picture read in bands asks it of every band before reading any).
void ReadDibRgbaRows(const PackedDib& dib, bool keepAlpha, const RgbaRowSink& sink);

// Whether the fourth bytes of a 32-bit DIB carry alpha: any of them is not 0.
bool DibCarriesAlpha(const PackedDib& dib);

}  // namespace orvalen
