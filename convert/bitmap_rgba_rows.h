// Reads a bitmap file's picture as straight RGBA rows, top row first, in bands of rows, so
// that a large bitmap is never held whole: what the modern icons are made from. A bitmap
// read through its twin (run-length data, colour masks, other headers) is decoded once,
// whole, and refused when its twin would be larger than kMaxWholeTwinBytes.
#pragma once

#include <string>

#include "convert/icon_builder.h"
#include "format/png_reader.h"

namespace orvalen {

// A few kilobytes of run-length data can claim a picture of billions of pixels; each of
// them would pass through the resizing. A twin this large is refused as too large to hold:
// it is the reader's share of a conversion's memory (convert/memory_budget.h).
inline constexpr std::uint64_t kMaxWholeTwinBytes = std::uint64_t{32} << 20;

// Whether the rows of the bitmap at `path` (whose header CheckBitmapFile gave) can be read:
// false, with the reader's allocation message shown, for a bitmap read through a twin
// larger than kMaxWholeTwinBytes. Cheap: it reads the headers alone.
[[nodiscard]] bool CanReadBitmapRgbaRows(CIconBuilder& builder, const std::string& path,
                                         const BitmapInfoHeader& header);

// Hands every row of the bitmap at `path`, whose header CheckBitmapFile gave as `header`,
// to `sink`, as ReadDibRgbaRows does for the whole DIB: a 32-bit picture keeps its fourth
// bytes as alpha unless they are 0 in every pixel (such a picture is read twice, first to
// learn that). False when a band cannot be read; the reader has then said why.
[[nodiscard]] bool ReadBitmapRgbaRows(CIconBuilder& builder, const std::string& path,
                                      const BitmapInfoHeader& header, const RgbaRowSink& sink);

}  // namespace orvalen
