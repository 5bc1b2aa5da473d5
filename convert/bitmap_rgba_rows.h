// Reads a bitmap file's picture as straight RGBA rows, top row first, in bands of rows, so
// that a large bitmap is never held whole: what the modern icons are made from.
#pragma once

#include <string>

#include "convert/icon_builder.h"
#include "format/png_reader.h"

namespace orvalen {

// Hands every row of the bitmap at `path`, whose header CheckBitmapFile gave as `header`,
// to `sink`, as ReadDibRgbaRows does for the whole DIB: a 32-bit picture keeps its fourth
// bytes as alpha unless they are 0 in every pixel (such a picture is read twice, first to
// learn that). False when a band cannot be read; the reader has then said why.
bool ReadBitmapRgbaRows(CIconBuilder& builder, const std::string& path,
                        const BitmapInfoHeader& header, const RgbaRowSink& sink);

}  // namespace orvalen
