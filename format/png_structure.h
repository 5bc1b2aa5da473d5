// The chunk structure of a PNG file: the signature, the chunks with their CRCs, the
// header (IHDR), the palette (PLTE with tRNS) and where the image data (IDAT) lies. The
// pixel decoder and the icon checker both walk a file with PngChunkWalker, so a file is
// judged by one set of rules, chunk by chunk as it is read. Nothing here inflates the
// image data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/png_chunk_stream.h"
#include "format/png_error.h"

namespace orvalen {

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              0x0D, 0x0A, 0x1A, 0x0A};

// Whether `bytes` begin with the PNG signature.
bool HasPngSignature(std::span<const std::uint8_t> bytes);

// PNG colour types.
enum PngColorType : std::uint8_t {
  kPngGray = 0,
  kPngRgb = 2,
  kPngPalette = 3,
  kPngGrayAlpha = 4,
  kPngRgba = 6,
};

// One pass of Adam7 interlacing: its first pixel and its spacing, in columns and rows.
struct Adam7Pass {
  std::uint32_t x0, y0, dx, dy;
  // The pixels the pass holds along each axis of a picture; 0 for an empty pass.
  std::uint32_t Columns(std::uint32_t width) const {
    return width > x0 ? (width - x0 + dx - 1) / dx : 0;
  }
  std::uint32_t Rows(std::uint32_t height) const {
    return height > y0 ? (height - y0 + dy - 1) / dy : 0;
  }
};
inline constexpr std::array<Adam7Pass, 7> kAdam7Passes = {{{0, 0, 8, 8},
                                                           {4, 0, 8, 8},
                                                           {0, 4, 4, 8},
                                                           {2, 0, 4, 4},
                                                           {0, 2, 2, 4},
                                                           {1, 0, 2, 2},
                                                           {0, 1, 1, 2}}};

// The facts of IHDR.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;   // bits per sample: 1, 2, 4, 8 or 16
  std::uint8_t colorType = 0;  // a PngColorType
  bool interlaced = false;     // Adam7

  std::uint32_t Channels() const;
  std::uint32_t BitsPerPixel() const { return Channels() * bitDepth; }
  // Bytes of one filtered row of `columns` pixels, without its filter byte.
  std::uint64_t RowBytes(std::uint64_t columns) const { return (columns * BitsPerPixel() + 7) / 8; }
  // Bytes of the whole picture's rows of samples, without filter bytes: what an
  // interlaced picture is gathered into before its rows can be handed on.
  std::uint64_t DeinterlacedBytes() const { return height * RowBytes(width); }
  // Bytes that the image data inflates to: every row (of every Adam7 pass) with its
  // filter byte.
  std::uint64_t InflatedBytes() const;
};

// What an interlaced picture may take gathered at its own depth by default: the default
// budget's bytes held (PictureBudget, which the decoder takes). Kept for the callers that
// named it before the budget held it.
inline constexpr std::uint64_t kMaxDeinterlacedBytes = std::uint64_t{32} << 20;

// What the chunks before the image data say: the facts the pixel decoder needs.
struct PngStructure {
  PngHeader header;
  // RGBA entries of the palette, alpha from tRNS (255 where tRNS gives none). Empty
  // unless the file has PLTE.
  std::vector<std::array<std::uint8_t, 4>> palette;
  // For grey and RGB images with tRNS: the one sample value (grey) or the three (red,
  // green, blue) that are transparent, at the image's bit depth.
  std::optional<std::array<std::uint16_t, 3>> colorKey;

  // Whether a pixel may be less than opaque: an alpha channel, a colour key, or a palette
  // entry that tRNS made less than opaque.
  bool MayHaveAlpha() const;
};

// Walks the chunks of a PNG file in order as it reads them, and checks them: the
// signature, every chunk's length and name, the CRC of every critical chunk, IHDR first
// and valid and within the picture limits, PLTE before IDAT and consistent with the
// header, the IDAT chunks consecutive, IEND present. An ancillary chunk whose CRC does not
// match is dropped, as libpng does by default, and so is a malformed tRNS; an unknown
// ancillary chunk is skipped unread, an unknown critical one refused. gAMA, cHRM, sRGB and
// iCCP are skipped like any other ancillary chunk: colours are taken as stored. Bytes after
// IEND are not looked at. Past `maxChunks` chunks the file is refused as too large; the
// walker holds one buffer and the facts, never a record per chunk.
class PngChunkWalker {
 public:
  PngChunkWalker(ReadableFile& file, std::uint64_t maxChunks);

  // Reads from the file's start to the first IDAT chunk, and gives the facts of the chunks
  // before it. Refuses a palette picture without PLTE, and a file with no IDAT.
  Expected<PngStructure, PngError> ReadFacts();

  // The next bytes of the image data, across the consecutive IDAT chunks, each chunk's CRC
  // checked once its data has been handed over: a view good until the next call. Empty
  // when the image data ends.
  Expected<std::span<const std::uint8_t>, PngError> NextImageData();

  // Checks the rest of the file: what is left of the image data, not handed over, and the
  // chunks after it, to IEND. The image data left is read for its CRCs, or passed over
  // unread once it has proved damaged (so that a broken file of gigabytes is not read
  // through only to be refused).
  enum class ImageDataLeft { Checked, Skipped };
  std::optional<PngError> ReadToEnd(ImageDataLeft left = ImageDataLeft::Checked);

  // The bytes of image data that the IDAT chunks walked so far hold.
  std::uint64_t ImageDataBytes() const { return m_imageDataBytes; }

 private:
  enum class Seen { Chunk, End };
  Expected<PngChunkHead, PngError> NextChunk();
  // After an IDAT chunk: reads on to the next IDAT chunk of the image data, or to the
  // chunk that ends it.
  std::optional<PngError> FindNextImageChunk();
  // Reads the chunk whose head has just been read (any chunk but IDAT of the image data
  // being handed over) by the rules.
  Expected<Seen, PngError> TakeChunk(const PngChunkHead& head);

  PngChunkStream m_stream;
  std::uint64_t m_chunksLeft;
  PngStructure m_facts;
  bool m_seenHeader = false;
  bool m_seenImageData = false;   // an IDAT chunk has begun
  bool m_imageDataEnded = false;  // and another chunk came after the IDAT chunks
  bool m_inImageData = false;     // the current chunk is IDAT, its data being handed over
  bool m_seenEnd = false;         // IEND
  std::uint64_t m_imageDataBytes = 0;
};

// Walks `png` whole as PngChunkWalker does and gives the facts before its image data; an
// interlaced picture larger than kMaxDeinterlacedBytes is refused as too large at once.
// The image data is not inflated, but it must be enough for the rows the header promises
// (deflate packs at most 1,032 bytes into one): so a picture of a few bytes that claims
// gigapixels is refused before a caller allocates for it.
Expected<PngStructure, PngError> ReadPngStructure(std::span<const std::uint8_t> png);

}  // namespace orvalen
