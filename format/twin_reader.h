// Reads the bitmaps that are not read as stored: every header version other than the
// 40-byte one, run-length data, colour masks, 2- and 64-bit pixels. Each is read as its
// twin (format/bmp_pixel_format.h), the plain bitmap with the same picture, so that the
// rest of the conversion treats it exactly as that plain bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/bitmap_reader.h"
#include "format/bmp_error.h"
#include "format/bmp_header.h"
#include "format/packed_dib.h"

namespace orvalen {

// Whether the reader reads the bitmap as it is stored (BmpPixelFormat::IsReadAsStored);
// false for one it refuses.
bool IsReadAsStored(const BmpHeader& header);

// The twin of the bitmap in `file`, bottom row first, as a DIB.
Expected<std::unique_ptr<PackedDib>, BmpError> ReadTwin(ReadableFile& file);
// Only the pixels that `select` picks, as ReadBitmapPixels gives them, holding the part
// and one row of the file rather than the whole picture.
Expected<std::unique_ptr<PackedDib>, BmpError> ReadTwinPixels(ReadableFile& file,
                                                              const PixelSelector& select);
// The header that ReadTwin's DIB has, without reading plain rows; run-length data is
// decoded, a row at a time, to find it cut short.
Expected<BitmapInfoHeader, BmpError> CheckTwin(ReadableFile& file);

// The headers of the bitmap at `path` as it states them; nothing when the file cannot be
// read or its headers do not parse.
std::optional<BmpHeader> StoredBmpHeader(FileSystem& files, const std::string& path);

// The bit count that the bitmap at `path` states in its own header: 32 for a V5 bitmap
// with alpha, 8 for an RLE8 one, 2 for a 2-bit one, where its twin may have another.
// Nothing when the file cannot be read or its headers do not parse.
std::optional<std::uint16_t> StoredBitCount(FileSystem& files, const std::string& path);

}  // namespace orvalen
