// Reads a .bmp file into a PackedDib: each bitmap is parsed and checked once, then one that
// is its own plain twin is read as it is stored (the 40-byte header, the file's own colour
// table and rows), every other kind through its twin (format/twin_reader.h). Every size is computed
// in 64 bits and checked against the file before anything is allocated from it. These functions
// show nothing: they return the DIB or why there is none, and the file is closed when they return.
// An allocation that fails is left to the caller as std::bad_alloc.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/bmp_error.h"
#include "format/bmp_pixel_format.h"
#include "format/packed_dib.h"

namespace orvalen {

// Why a bitmap file cannot be read, as the user is told.
enum class ReadError {
  Open,               // the file cannot be opened
  Read,               // the file ends before what its headers announce
  NotBitmap,          // not a bitmap, or not one that converts
  Allocation,         // the bitmap is too large to hold
  UnsupportedHeader,  // an info header size that no version of the format has
};

// What the user is told for each reason the parser and the decoders give.
ReadError ReadErrorOf(BmpError error);

// The headers of the bitmap in `file`, read from its current position (its start), and how
// its pixels are decoded: the one check of what a bitmap may be, whichever way it is read.
Expected<BmpPixelFormat, ReadError> ReadBitmapFormat(ReadableFile& file);

// Pixels of a bitmap that a conversion reads: picture rows, counted from the top, and
// columns, each in the order that the converted picture takes them.
struct PixelSelection {
  std::vector<std::int32_t> rows;
  std::vector<std::int32_t> columns;
};
using PixelSelector = std::function<PixelSelection(std::int32_t width, std::int32_t height)>;

// Whether every row and column picked lies inside a picture of width x height.
bool IsInside(const PixelSelection& picked, std::int32_t width, std::int32_t height);
// The header of the DIB that holds the pixels `picked` of a picture whose header, its height
// positive, is `whole`: TruncatedPixels for a pixel outside the picture (there is nothing to
// read it from), TooLarge for more rows or columns than a header counts.
Expected<BitmapInfoHeader, BmpError> PartHeader(const BitmapInfoHeader& whole,
                                                const PixelSelection& picked);

// The bitmap at `path` as a DIB, bottom row first.
[[nodiscard]] Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmapFile(
    FileSystem& files, const std::string& path);

// Every check of ReadBitmapFile, the file's size against its headers included, without
// reading the pixel rows: the header that the DIB would have.
[[nodiscard]] Expected<BitmapInfoHeader, ReadError> CheckBitmapHeaders(FileSystem& files,
                                                                       const std::string& path);

// The bitmap at `path` read with every check of ReadBitmapFile, keeping only the pixels
// that `select` picks for its width and height (the height made positive): a DIB of
// columns x rows whose pixel (x, y) from the top is the bitmap's pixel (columns[x],
// rows[y]), with the bitmap's colour table and other header fields. A large bitmap is so
// converted without holding, or even reading, all of its rows.
[[nodiscard]] Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmapPixels(
    FileSystem& files, const std::string& path, const PixelSelector& select);

}  // namespace orvalen
