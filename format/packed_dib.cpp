/*
 * Converts the 40-byte bitmap info header to and from its fields, one field at a time through the
 * byte-order helpers. ColorCount, ColorTableBytes and PaletteEntries size the colour table.
 * RowStride sizes one row. PixelRows finds where the rows start after the header and the table.
 */
#include "format/packed_dib.h"

#include <algorithm>

#include "base/byte_order.h"

namespace orvalen {

// Reads exactly 40 bytes from b, which the caller must supply.
BitmapInfoHeader ReadInfoHeader(const std::uint8_t* b) {
  BitmapInfoHeader h;
  h.biSize = LoadU32(b + 0);
  h.biWidth = LoadI32(b + 4);
  h.biHeight = LoadI32(b + 8);
  h.biPlanes = LoadU16(b + 12);
  h.biBitCount = LoadU16(b + 14);
  h.biCompression = LoadU32(b + 16);
  h.biSizeImage = LoadU32(b + 20);
  h.biXPelsPerMeter = LoadI32(b + 24);
  h.biYPelsPerMeter = LoadI32(b + 28);
  h.biClrUsed = LoadU32(b + 32);
  h.biClrImportant = LoadU32(b + 36);
  return h;
}

// Fields not set here keep BitmapInfoHeader's defaults.
BitmapInfoHeader PlainInfoHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
  BitmapInfoHeader header;
  header.biSize = kInfoHeaderSize;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  return header;
}

void WriteInfoHeader(std::uint8_t* b, const BitmapInfoHeader& h) {
  StoreU32(b + 0, h.biSize);
  StoreI32(b + 4, h.biWidth);
  StoreI32(b + 8, h.biHeight);
  StoreU16(b + 12, h.biPlanes);
  StoreU16(b + 14, h.biBitCount);
  StoreU32(b + 16, h.biCompression);
  StoreU32(b + 20, h.biSizeImage);
  StoreI32(b + 24, h.biXPelsPerMeter);
  StoreI32(b + 28, h.biYPelsPerMeter);
  StoreU32(b + 32, h.biClrUsed);
  StoreU32(b + 36, h.biClrImportant);
}

std::uint16_t ColorCount(const BitmapInfoHeader& h) {
  if (h.biClrUsed != 0) return static_cast<std::uint16_t>(h.biClrUsed);
  // With biClrUsed 0, the count follows from depth; 16, 24 and 32 bits have no table.
  switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

std::uint16_t ColorTableBytes(const BitmapInfoHeader& h) {
  return static_cast<std::uint16_t>(4u * ColorCount(h));
}

std::size_t PaletteEntries(const BitmapInfoHeader& h) {
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return 0;
  // Caps the count at 2^bits, so a 4-bit header stating 20 colours yields 16 entries.
  return std::min<std::size_t>(ColorTableBytes(h) / 4, std::size_t{1} << h.biBitCount);
}

std::int64_t RowStride(const BitmapInfoHeader& h) {
  // Width 33 at 4 bits: 132 bits, (132 + 31) / 32 = 5 words, a stride of 20 bytes.
  const std::int64_t bits = static_cast<std::int64_t>(h.biBitCount) * h.biPlanes * h.biWidth;
  // Floor division, so that a negative width gives a negative stride and never a small
  // positive one.
  std::int64_t words = (bits + 31) / 32;
  // Bits of −40: (−9) / 32 truncates to 0 with remainder −9, so words becomes −1 and the stride
  // −4.
  if ((bits + 31) % 32 < 0) --words;
  return words * 4;
}

RgbQuad PackedDib::TableEntry(std::size_t index) const {
  const std::uint8_t* e = ColorTable() + 4 * index;
  return RgbQuad{e[0], e[1], e[2], e[3]};
}

std::uint8_t* PixelRows(PackedDib& dib) {
  // The rows start after biSize bytes, so a header longer than 40 is skipped by its stated size.
  return dib.Data() + dib.Header().biSize + ColorTableBytes(dib.Header());
}

const std::uint8_t* PixelRows(const PackedDib& dib) {
  return dib.Data() + dib.Header().biSize + ColorTableBytes(dib.Header());
}

}  // namespace orvalen
