// Builds small bitmap files in memory for tests: headers, colour table and rows exactly as
// given, so that a test can also break any field on purpose.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "format/packed_dib.h"

namespace orvalen::test {

struct BmpSpec {
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative for a top-down file
  std::uint16_t bitCount = 24;
  std::uint16_t planes = 1;
  std::uint32_t compression = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t headerSize = 40;    // biSize as written (the header block is 40 bytes or more)
  std::vector<std::uint8_t> table;  // raw colour-table bytes (RGBQUAD entries)
  std::vector<std::uint8_t> rows;   // raw pixel rows as stored; see MakeRows
  std::uint32_t gapBeforeRows = 0;  // bytes between the table and the rows
  bool offBitsZero = false;         // write bfOffBits as 0
  bool sizeImageZero = false;       // write biSizeImage as 0
};

// The bytes of a .bmp file for `spec`.
std::vector<std::uint8_t> MakeBmp(const BmpSpec& spec);

// Pixel rows as stored (bottom row first unless the bitmap is top-down) from pixel values
// given top row first, left to right: palette indices for 1, 4 and 8 bits, 0x0RRGGBB
// colours for 24 and 32 bits, raw 16-bit words for 16 bits. Rows are padded to 4 bytes.
std::vector<std::uint8_t> MakeRows(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                                   const std::vector<std::uint32_t>& pixelsTopDown);

// Colour table bytes from 0x0RRGGBB colours.
std::vector<std::uint8_t> MakeTable(const std::vector<std::uint32_t>& colors);

// A whole bitmap in one call: pixels top row first as for MakeRows, table as for MakeTable.
std::vector<std::uint8_t> MakeBitmap(std::int32_t width, std::int32_t height,
                                     std::uint16_t bitCount,
                                     const std::vector<std::uint32_t>& pixelsTopDown,
                                     const std::vector<std::uint32_t>& tableColors = {});

// A fresh empty folder for one test, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);
// The names of what a folder holds.
std::set<std::string> FolderEntries(const std::filesystem::path& folder);

// Where the shared BMP suite lies, or empty when this checkout has no ../shared beside it.
std::filesystem::path BmpSuiteDir();

}  // namespace orvalen::test
