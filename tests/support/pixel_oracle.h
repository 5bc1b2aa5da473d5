// An independent, deliberately plain reading of DIB pixels and of the nearest-colour rule,
// for checking what the engine converts. Colours are 0x00RRGGBB as in bmp_fixture.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/packed_dib.h"
#include "tests/support/bmp_fixture.h"

namespace orvalen::test {

// The packed DIB held by a .bmp file made by MakeBmp (its bytes after the file header).
inline PackedDib DibOfFile(const std::vector<std::uint8_t>& bmp) {
  return *PackedDib::FromBytes(std::vector<std::uint8_t>(bmp.begin() + 14, bmp.end()));
}

// A 24-bit DIB whose pixels all differ from their neighbours.
inline PackedDib NoisyDib(std::int32_t width, std::int32_t height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  return DibOfFile(MakeBitmap(width, height, 24, pixels));
}

// The colour table of a DIB as 0x00RRGGBB colours, ColorCount entries.
inline std::vector<std::uint32_t> TableColors(const PackedDib& dib) {
  std::vector<std::uint32_t> colors;
  for (std::size_t i = 0; i < ColorCount(dib.Header()); ++i) {
    const RgbQuad q = dib.TableEntry(i);
    colors.push_back((std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) |
                     q.rgbBlue);
  }
  return colors;
}

// The value stored for pixel (x, y), y counted from the top: a palette index for 1, 4 and
// 8 bits, else the raw 16-bit word, or the colour for 24 and 32 bits.
inline std::uint32_t StoredValue(const PackedDib& dib, std::int32_t x, std::int32_t y) {
  const BitmapInfoHeader h = dib.Header();
  const std::size_t stride = static_cast<std::size_t>(RowStride(h));
  const std::uint8_t* row = PixelRows(dib) + stride * static_cast<std::size_t>(h.biHeight - 1 - y);
  switch (h.biBitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8: return row[x];
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 32: return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16);
    default: return 0;
  }
}

// Five-bit channels read back as eight (v << 3).
inline std::uint32_t ColorOf555(std::uint32_t word) {
  return (((word >> 10) & 31) << 19) | (((word >> 5) & 31) << 11) | ((word & 31) << 3);
}

// The colour pixel (x, y) shows: a palettized pixel its entry's (black beyond the table).
inline std::uint32_t ShownColor(const PackedDib& dib, std::int32_t x, std::int32_t y) {
  const std::uint32_t v = StoredValue(dib, x, y);
  const std::uint16_t bits = dib.Header().biBitCount;
  if (bits <= 8) {
    const std::vector<std::uint32_t> table = TableColors(dib);
    return v < table.size() ? table[v] : 0;
  }
  return bits == 16 ? ColorOf555(v) : v;
}

// The entry of `table` nearest to `color`: smallest squared distance, lowest index on a tie.
inline std::size_t NearestEntry(const std::vector<std::uint32_t>& table, std::uint32_t color) {
  std::size_t best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    long d = 0;
    for (int shift : {0, 8, 16}) {
      const long delta =
          static_cast<long>((color >> shift) & 255) - static_cast<long>((table[i] >> shift) & 255);
      d += delta * delta;
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// What a colour becomes on a surface of `bits` without a table: five bits per channel at
// 16 bits, itself at 24 and 32.
inline std::uint32_t DirectColor(std::uint16_t bits, std::uint32_t color) {
  return bits == 16 ? color & 0xF8F8F8 : color;
}

}  // namespace orvalen::test
