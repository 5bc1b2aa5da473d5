// Decodes whole bitmaps with the format layer's row reader, for tests: the twin's header,
// colour table and every stored row, and the colour each pixel shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "format/bmp_error.h"
#include "format/bmp_rows.h"
#include "format/packed_dib.h"
#include "tests/support/memory_file_system.h"

namespace orvalen::test {

struct WholeTwin {
  BitmapInfoHeader header;
  std::vector<std::uint8_t> table;
  std::vector<std::uint8_t> rows;  // every stored row, in stored order, TwinStride bytes each
  std::size_t stride = 0;
  std::size_t batches = 0;  // how many TwinRows the reader gave
  BmpHeader source{};       // the decoded bitmap's headers
};

inline Expected<WholeTwin, BmpError> DecodeWhole(std::span<const std::uint8_t> bytes) {
  MemoryFileSystem files;
  files.AddFile("twin.bmp", bytes);
  const std::unique_ptr<ReadableFile> file = files.OpenRead("twin.bmp");
  Expected<BmpRows, BmpError> reader = BmpRows::Open(*file);
  if (!reader) return Unexpected(reader.error());
  WholeTwin twin{reader->Format().Twin(),
                 reader->TwinTable(),
                 {},
                 static_cast<std::size_t>(reader->Format().TwinStride()),
                 0,
                 reader->Header()};
  for (;;) {
    const Expected<TwinRows, BmpError> next = reader->Next();
    if (!next) return Unexpected(next.error());
    if (next->count == 0) break;
    if (next->first != twin.rows.size() / twin.stride || next->row.size() != twin.stride) {
      ADD_FAILURE() << "rows out of order or of the wrong size";
      break;
    }
    ++twin.batches;
    for (std::uint32_t i = 0; i < next->count; ++i)
      twin.rows.insert(twin.rows.end(), next->row.begin(), next->row.end());
  }
  return twin;
}

inline std::string ErrorName(BmpError error) {
  switch (error) {
    case BmpError::TruncatedHeaders: return "TruncatedHeaders";
    case BmpError::TruncatedPixels: return "TruncatedPixels";
    case BmpError::NotBitmap: return "NotBitmap";
    case BmpError::BadDimensions: return "BadDimensions";
    case BmpError::BadColorMasks: return "BadColorMasks";
    case BmpError::UnknownHeaderSize: return "UnknownHeaderSize";
    case BmpError::UnsupportedDepth: return "UnsupportedDepth";
    case BmpError::UnsupportedCompression: return "UnsupportedCompression";
    case BmpError::TooLarge: return "TooLarge";
  }
  return "?";
}

// What pixel (x, y) of a twin holds, y counted from the top: a palette index, or a colour
// 0xAARRGGBB (alpha as stored for 32 bits, 0 for 24).
inline std::uint32_t TwinValue(const WholeTwin& twin, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t rows = static_cast<std::uint32_t>(twin.rows.size() / twin.stride);
  const std::uint32_t stored = twin.header.biHeight < 0 ? y : rows - 1 - y;
  const std::uint8_t* row = twin.rows.data() + twin.stride * stored;
  switch (twin.header.biBitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4: return x % 2 ? row[x / 2] & 0x0Fu : row[x / 2] >> 4;
    case 8: return row[x];
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default:
      return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
             (std::uint32_t{row[4 * x + 3]} << 24);
  }
}

// The colour pixel (x, y) shows, 0xAARRGGBB: a palettized pixel its entry's colour (black
// beyond the table), opaque; a 32-bit pixel its fourth byte as alpha, unless the fourth
// bytes of the whole twin are 0, which means opaque.
inline std::uint32_t ShownTwinColor(const WholeTwin& twin, std::uint32_t x, std::uint32_t y,
                                    bool anyAlpha) {
  const std::uint32_t v = TwinValue(twin, x, y);
  if (twin.header.biBitCount <= 8) {
    const std::size_t at = 4 * std::size_t{v};
    const std::uint32_t color =
        at + 4 <= twin.table.size()
            ? twin.table[at] | (twin.table[at + 1] << 8) | (twin.table[at + 2] << 16)
            : 0;
    return color | 0xFF000000u;
  }
  if (twin.header.biBitCount == 24 || !anyAlpha) return (v & 0x00FFFFFFu) | 0xFF000000u;
  return v;
}

// Whether any 32-bit pixel of the twin has a fourth byte other than 0.
inline bool AnyAlpha(const WholeTwin& twin) {
  if (twin.header.biBitCount != 32) return false;
  const std::uint32_t width = static_cast<std::uint32_t>(twin.header.biWidth);
  for (std::size_t r = 0; r < twin.rows.size() / twin.stride; ++r) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (twin.rows[r * twin.stride + 4 * x + 3] != 0) return true;
    }
  }
  return false;
}

}  // namespace orvalen::test
