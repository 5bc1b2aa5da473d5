// Builds bitmap files of every header version and pixel encoding at test time: headers
// laid out field by field for their version, run-length data written by an encoder of
// our own, and the plain 40-byte twin that each one should decode as.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/bmp_header.h"

namespace orvalen::test {

// The fields of a file's headers, written where the info header of `size` bytes keeps
// them: 12 bytes is the OS/2 1.x layout; any other size the 40-byte layout, cut short
// below 40 bytes (OS/2 2.x) and followed by the masks from 52 bytes on.
struct HeaderFields {
  std::uint32_t size = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 8;
  std::uint32_t compression = 0;
  std::uint32_t clrUsed = 0;
  BmpMasks masks{};            // in the header from 52 bytes on (alpha from 56)...
  std::size_t masksAfter = 0;  // ... or these many bytes of them (12 or 16) after 40 bytes
};

// The bytes of a bitmap file: the headers, `table` as given, `gap` spare bytes, then the
// pixel data, at bfOffBits (written as 0 when offBitsZero).
std::vector<std::uint8_t> MakeFile(const HeaderFields& fields, std::span<const std::uint8_t> table,
                                   std::span<const std::uint8_t> pixels, std::uint32_t gap = 0,
                                   bool offBitsZero = false);

// A picture, top row first: palette indices, or colours 0xAARRGGBB.
struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
};

enum class Encoding {
  Plain4,
  Plain8,
  Plain24,
  Rle4,
  Rle8,
  Rle24,
  Bitfields565,      // 16 bits, 5-6-5
  Bitfields32,       // 8-bit channels in an unusual order, no alpha
  AlphaBitfields32,  // the same with an alpha channel
};

struct Variant {
  std::uint32_t headerSize = 40;
  Encoding encoding = Encoding::Plain8;
  bool topDown = false;
  bool deltas = false;  // run-length data leaves index 0 (black) to delta codes

  std::string Name() const;
};

// The bitmap file of `picture` in the variant's form.
std::vector<std::uint8_t> MakeVariant(const Picture& picture, const Variant& variant);

// The plain 40-byte bitmap that the variant decodes as: the same orientation, palette and
// pixels, at the twin's depth, colours as the masks let them through.
std::vector<std::uint8_t> MakeTwinOf(const Picture& picture, const Variant& variant);

// Run-length data for rows given in stored order (RLE8 indices, RLE4 indices, RLE24
// colours): runs, absolute stretches, end of line, end of bitmap, and with `deltas` the
// pixels of index 0 skipped by delta codes.
std::vector<std::uint8_t> EncodeRunLength(const std::vector<std::vector<std::uint32_t>>& storedRows,
                                          unsigned bits, bool deltas);

// Every variant the fixture makes: each header version with each encoding it offers,
// top-down and bottom-up (run-length data only bottom-up), run-length data with and
// without deltas.
std::vector<Variant> AllVariants();

// A small picture for `encoding` (13 x 7, so that rows end inside a byte): indices with
// runs, single pixels and blank stretches for the palettized ones, colours of the same
// shape with varying alpha for the others.
Picture VariantPicture(Encoding encoding);

}  // namespace orvalen::test
