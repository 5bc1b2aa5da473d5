// The one reader of bitmap file headers: the 14-byte file header and an info header of any
// version, OS/2 1.x (12 bytes), OS/2 2.x (16 to 64 bytes, short forms included), the
// 40-byte BITMAPINFOHEADER and its V2 (52), V3 (56), V4 (108) and V5 (124) successors.
// It states what the headers say and where the colour table and the pixel data lie; what
// of that is read is for its callers to decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/expected.h"
#include "format/bmp_error.h"

namespace orvalen {

enum class BmpHeaderVersion { Os2V1, Os2V2, Info, V2, V3, V4, V5 };

// The compression field as it reads for the header it stands in: the same values mean
// other things in OS/2 2.x headers (3 is Huffman 1D, 4 is RLE24 there).
enum class BmpCompression {
  Rgb,             // 0: plain rows
  Rle8,            // 1
  Rle4,            // 2
  Bitfields,       // 3: pixels laid out by colour masks
  AlphaBitfields,  // 6: the same with an alpha mask
  Rle24,           // 4 in an OS/2 2.x header, or with 24 bits per pixel (a JPEG has 0)
  Huffman1D,       // 3 in an OS/2 2.x header, or with 1 bit per pixel
  Jpeg,            // 4
  Png,             // 5
  Cmyk,            // 11, 12 and 13
  Unknown,         // any other value
};

// Which bits of a pixel hold each channel; 0 for a channel the pixel does not have.
struct BmpMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;

  bool operator==(const BmpMasks&) const = default;
};

struct BmpHeader {
  // The file header.
  std::uint32_t fileSizeField = 0;  // bfSize as written, which readers do not trust
  std::uint16_t reserved1 = 0;      // 0 in Windows bitmaps; a hotspot in some OS/2 ones
  std::uint16_t reserved2 = 0;
  std::uint32_t offBits = 0;  // where the pixel data starts; 0 for "after the colour table"

  // The info header. Fields that a version does not have, or that a short OS/2 2.x header
  // leaves out, are 0. Colour-space fields and colour profiles are passed over.
  std::uint32_t headerSize = 0;
  BmpHeaderVersion version = BmpHeaderVersion::Info;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative for rows stored top row first
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compressionField = 0;  // as written
  BmpCompression compression = BmpCompression::Rgb;
  std::uint32_t sizeImage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;
  // From the header itself (V2 and later; alpha from V3 on), or from the 12 bytes (16 for
  // BI_ALPHABITFIELDS) after a 40-byte header whose compression calls for masks.
  BmpMasks masks;

  // Where things lie, in bytes from the start of the file.
  std::uint64_t tableOffset = 0;
  std::uint32_t tableEntrySize = 4;  // 3 (RGBTRIPLE) after an OS/2 1.x header, else 4
  std::uint32_t tableEntries = 0;    // biClrUsed, or when 0 the 2^bitCount a depth of 1 to
                                     // 8 implies; the file may hold fewer
  std::uint64_t pixelOffset = 0;     // offBits, or right after the table when offBits is 0

  bool TopDown() const { return height < 0; }
  // The number of rows, whichever way they are stored.
  std::uint32_t Rows() const {
    return height < 0 ? 0u - static_cast<std::uint32_t>(height)
                      : static_cast<std::uint32_t>(height);
  }
};

// The most bytes ParseBmpHeader looks at: the file header and the largest info header
// (a 40-byte header and its masks take fewer).
inline constexpr std::size_t kBmpHeadersMaxSize = 14 + 124;

// Reads the headers from the first bytes of a file (all of them, or kBmpHeadersMaxSize).
// Fails with TruncatedHeaders when the bytes end inside them, NotBitmap without the "BM"
// signature, and UnknownHeaderSize for an info header size that no version has.
Expected<BmpHeader, BmpError> ParseBmpHeader(std::span<const std::uint8_t> fileStart);

}  // namespace orvalen
