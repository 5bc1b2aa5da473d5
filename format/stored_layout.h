// Where the colour table and the rows of a bitmap that is read as stored lie (a 40-byte
// header with BI_RGB rows: BmpPixelFormat::IsReadAsStored), checked against the file's size
// before anything is allocated for them. Every reader of such a bitmap takes its table and
// rows from here, so that they all read the same bytes.
#pragma once

#include <cstdint>

#include "base/expected.h"
#include "format/bitmap_reader.h"
#include "format/bmp_header.h"
#include "format/bmp_pixel_format.h"
#include "format/packed_dib.h"

namespace orvalen {

// The table is the file's own, ColorTableBytes long (its size kept in 16 bits), and the
// rows follow it unless bfOffBits says where they are.
struct StoredLayout {
  BitmapInfoHeader header;  // the 40-byte header as the file holds it
  std::uint64_t tableOffset = 0;
  std::uint64_t tableBytes = 0;
  std::uint64_t rowsStart = 0;
  std::uint64_t stride = 0;
  std::uint64_t rowCount = 0;  // the height's magnitude
  std::uint64_t pixelBytes = 0;
  bool topDown = false;
};

// The 40-byte header as the file holds it.
BitmapInfoHeader StoredInfoHeader(const BmpHeader& header);

// The layout of a bitmap read as stored in a file of `fileSize` bytes: Allocation when its
// DIB would pass kMaxDibBytes, Read when the file is too short for its table or its rows.
Expected<StoredLayout, ReadError> StoredLayoutOf(const BmpPixelFormat& format,
                                                 std::uint64_t fileSize);

}  // namespace orvalen
