// How the pixels of a bitmap are decoded: into the rows of its "twin", the plain bitmap
// (40-byte header, BI_RGB, one plane) that shows the same picture with the same palette.
// The rest of the engine reads plain bitmaps of 1, 4, 8, 16, 24 and 32 bits, so whatever
// a file holds, run-length data, colour masks, 2- or 64-bit pixels, it reaches the engine
// as a twin, and every bitmap converts exactly as its twin does.
//
// The twin of a palettized bitmap holds indices into the bitmap's own palette: 1, 4 and
// 8 bits stay as they are, 2 bits and RLE4 become 4, RLE8 becomes 8. Every other bitmap
// becomes colours: 24 bits, or 32 when it can carry alpha (an alpha mask, 32-bit BI_RGB,
// 64 bits), with the alpha in each pixel's fourth byte. As for any plain 32-bit bitmap, a
// twin whose fourth bytes are all 0 is opaque: a 32-bit BI_RGB bitmap is its own twin.
//
// Colour channels narrower than 8 bits are widened as v << (8 - bits) (5-6-5 white is
// (248, 252, 248), as a plain 16-bit pixel reads), wider ones keep their top 8 bits;
// alpha is scaled exactly, (v x 255 + max / 2) / max. 64-bit pixels are blue, green,
// red and alpha as signed 16-bit fixed point with 13 fraction bits (8192 is 1.0), the
// colours in linear light, which is turned into sRGB; values beyond 0 to 1 are clamped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/expected.h"
#include "format/bmp_error.h"
#include "format/bmp_header.h"
#include "format/packed_dib.h"

namespace orvalen {

// Twin rows [first, first + count) in the order the file stores them, all alike: each is
// `row`, whose pixels from column `extent` on are 0 (palette index 0, or black), so that
// a consumer that looks at every pixel may stop there. A count of 0 means that every row
// has been given.
struct TwinRows {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::span<const std::uint8_t> row;
  std::uint32_t extent = 0;
};

class BmpPixelFormat {
 public:
  // A row, of the twin or of stored pixels, longer than this is not read: a reader holds
  // one of each, and a conversion may take 64 MB in all. (16 MiB is a row of 4 million
  // pixels at 32 bits.)
  static constexpr std::uint64_t kMaxRowBytes = std::uint64_t{16} << 20;

  // How the pixels that `header` describes are decoded, or why they cannot be: NotBitmap
  // for a reserved field of the file header that is not 0, UnsupportedCompression
  // (top-down run-length data among them), UnsupportedDepth,
  // BadColorMasks, BadDimensions (a width that is not positive, a height of 0 or of -2^31,
  // planes other than 1) or TooLarge. This is every check of what a bitmap may be, whichever
  // way it is then read.
  static Expected<BmpPixelFormat, BmpError> Of(const BmpHeader& header);

  const BmpHeader& Header() const { return m_header; }

  // Whether the bitmap is its own plain twin but for the depth: a 40-byte header with
  // BI_RGB rows of 1, 4, 8, 16, 24 or 32 bits, which the engine reads as the file stores
  // them (header, the file's own colour table, rows).
  bool IsReadAsStored() const;

  // The twin's header: 40 bytes, BI_RGB, one plane, the bitmap's width and height (a
  // negative height for rows stored top row first, as the bitmap's are), a bit count of
  // 1, 4 or 8 with biClrUsed the entries of its table, or 24 or 32 without a table;
  // biSizeImage 0, the resolution as the bitmap's.
  const BitmapInfoHeader& Twin() const { return m_twin; }
  std::uint64_t TwinStride() const { return m_twinStride; }

  // How many entries of the file's colour table the twin takes (its palette, as far as
  // the depth can index it and the file has room for it before the pixel data; 0 for a
  // bitmap of colours), and how many bytes they take in the file from header.tableOffset.
  std::uint32_t TableEntries() const { return m_tableEntries; }
  std::uint64_t TableBytes() const {
    return std::uint64_t{m_tableEntries} * m_header.tableEntrySize;
  }
  // The twin's colour table, RGBQUAD entries, from those bytes of the file.
  std::vector<std::uint8_t> TwinTable(std::span<const std::uint8_t> fileTable) const;

  // Run-length data (RLE8, RLE4, RLE24) is decoded by RunLengthDecoder; other pixel data
  // is stored in rows of StoredStride() bytes, which ConvertRow and ConvertColumns turn
  // into twin rows.
  bool IsRunLength() const;
  std::uint64_t StoredStride() const { return m_storedStride; }
  // Whether a file of `fileSize` bytes holds the pixel data: every stored row, or the
  // start of run-length data (whose end only decoding finds).
  bool FileHoldsPixels(std::uint64_t fileSize) const;

  // Writes the twin row of one stored row (StoredStride() bytes); the twin row has
  // TwinStride() bytes, its padding made 0.
  void ConvertRow(std::span<const std::uint8_t> stored, std::span<std::uint8_t> twinRow) const;
  // Writes pixel columns[i] of one stored row as pixel i of `twinRow`, which holds at least
  // columns.size() pixels of the twin's depth; every column lies inside the picture.
  void ConvertColumns(std::span<const std::uint8_t> stored, std::span<const std::int32_t> columns,
                      std::span<std::uint8_t> twinRow) const;

  // What the stored pixels are.
  enum class Source {
    Index1,
    Index2,
    Index4,
    Index8,
    Rgb555,  // 16-bit BI_RGB
    Bgr24,   // 24-bit BI_RGB
    Bgrx32,  // 32-bit BI_RGB, the fourth byte kept as alpha
    Masked16,
    Masked32,
    Rgba64,
    RunLength8,
    RunLength4,
    RunLength24,
  };
  Source Kind() const { return m_source; }

 private:
  BmpPixelFormat(const BmpHeader& header, Source source, std::uint16_t twinBits);

  BmpHeader m_header;
  Source m_source;
  BitmapInfoHeader m_twin;
  std::uint64_t m_twinStride = 0;
  std::uint64_t m_storedStride = 0;
  std::uint32_t m_tableEntries = 0;
};

}  // namespace orvalen
