// The chunk structure of a PNG file: the signature, the chunks with their CRCs, the
// header (IHDR), the palette (PLTE with tRNS) and where the image data (IDAT) lies. The
// pixel decoder and the icon checker both start here, so a file is judged by one set of
// rules. Nothing here inflates the image data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace orvalen {

enum class PngError {
  NotPng,        // the signature is missing
  Truncated,     // the file ends inside a chunk or before IEND
  BadChunk,      // a chunk's length, name or place is wrong, or IDAT is missing
  BadCrc,        // a critical chunk's CRC does not match its bytes
  BadHeader,     // IHDR is not a valid header
  BadPalette,    // a palette image without a valid PLTE
  Unsupported,   // a critical chunk we do not know
  TooLarge,      // beyond the picture limits (RgbaImage::FitsLimits), or interlaced and
                 // larger than kMaxDeinterlacedBytes
  BadImageData,  // the image data does not inflate to the rows the header promises
};

// One line of English for a PNG error, e.g. "a chunk's CRC does not match".
std::string_view DescribePngError(PngError error);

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

// An interlaced picture's rows are complete only after its last pass, so the decoder
// gathers the picture first, at the file's own bits per pixel (a 1-bit picture of
// 16384 x 16384 takes 32 MiB, not the 1 GiB of its RGBA). One that would take more than
// this is refused as too large: together with the rest of a conversion it stays within
// the 64 MiB a conversion may use. Pictures that are not interlaced are never held whole.
inline constexpr std::uint64_t kMaxDeinterlacedBytes = std::uint64_t{32} << 20;

// The file as the pixel decoder needs it.
struct PngStructure {
  PngHeader header;
  // RGBA entries of the palette, alpha from tRNS (255 where tRNS gives none). Empty
  // unless the file has PLTE.
  std::vector<std::array<std::uint8_t, 4>> palette;
  // For grey and RGB images with tRNS: the one sample value (grey) or the three (red,
  // green, blue) that are transparent, at the image's bit depth.
  std::optional<std::array<std::uint16_t, 3>> colorKey;
  // The payloads of the IDAT chunks, in order; they point into the file's bytes.
  std::vector<std::span<const std::uint8_t>> imageData;
  // Bytes from the signature to the end of IEND.
  std::size_t size = 0;
};

// Walks the chunks of `png` and checks them: the signature, every chunk's length and
// name, the CRC of every critical chunk, IHDR first and valid and within the picture
// limits (kMaxDeinterlacedBytes too), PLTE before IDAT and consistent with the header,
// the IDAT chunks consecutive, IEND present, and enough compressed data for the rows the
// header promises (deflate packs at most 1,032 bytes into one). An ancillary chunk whose
// CRC does not match is dropped, as libpng does by default, and so is a malformed tRNS;
// an unknown ancillary chunk is skipped, an unknown critical one refused. gAMA, cHRM,
// sRGB and iCCP are skipped like any other ancillary chunk: colours are taken as stored.
// Bytes after IEND are not looked at.
Expected<PngStructure, PngError> ReadPngStructure(std::span<const std::uint8_t> png);

}  // namespace orvalen
