// The engine object: reads bitmaps, lays out, fills and masks icon images, and writes
// icon files. One lives in each options dialog (and in each command-line conversion).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "convert/message_host.h"
#include "format/icon_image.h"
#include "format/packed_dib.h"

namespace orvalen {

// Results of WriteIconFile: the step that failed, or success.
enum IconWriteResult : int {
  kWriteCreateFailed = 0,
  kWriteHeaderFailed = 1,
  kWriteEntryFailed = 2,
  kWriteEntryShort = 3,
  kWriteImageFailed = 4,
  kWriteImageShort = 5,
  kWriteSucceeded = 6,
};

class CIconBuilder {
 public:
  explicit CIconBuilder(MessageHost& host, FileSystem& files = DefaultFileSystem());
  virtual ~CIconBuilder() = default;
  CIconBuilder(const CIconBuilder&) = delete;
  CIconBuilder& operator=(const CIconBuilder&) = delete;

  // --- Reading bitmaps ------------------------------------------------------------------
  // Reads a .bmp file into a new DIB. On failure shows the reader's message (the path as
  // caption) and returns null; m_lastDib then keeps its value.
  std::unique_ptr<PackedDib> LoadBitmapFile(const std::string& path);
  // Makes every check of LoadBitmapFile, the file's size against its headers included,
  // without reading the pixel rows: gives the header that the DIB read would have, or
  // shows the same message and gives nothing. m_lastDib keeps its value.
  std::optional<BitmapInfoHeader> CheckBitmapFile(const std::string& path);
  // Pixels of a bitmap that a conversion reads: picture rows, counted from the top, and
  // columns, each in the order that the converted picture takes them.
  struct PixelSelection {
    std::vector<std::int32_t> rows;
    std::vector<std::int32_t> columns;
  };
  using PixelSelector = std::function<PixelSelection(std::int32_t width, std::int32_t height)>;
  // Reads the bitmap at `path` as LoadBitmapFile does, with every check and message, but
  // keeps only the pixels that `select` picks for its width and height (the height made
  // positive): a DIB of columns x rows whose pixel (x, y) from the top is the bitmap's
  // pixel (columns[x], rows[y]), with the bitmap's colour table and other header fields.
  // A large bitmap is so converted without holding, or even reading, all of its rows.
  std::unique_ptr<PackedDib> LoadBitmapPixels(const std::string& path, const PixelSelector& select);

  // --- Icon images ----------------------------------------------------------------------
  // Lays out a blank, zero-filled block for the image's width, height and bitCount.
  void PrepareImage(IconImage& image);
  // Writes the colour table of the scratch header block (header + 256 entries) for the
  // target depth named in its header and the source's depth. Returns 1.
  int BuildColorTable(std::uint8_t* scratchBlock, const PackedDib& source);
  // Converts a DIB to the given size and depth, copied or stretched. Null on failure.
  std::unique_ptr<PackedDib> ConvertDib(const PackedDib& source, std::int32_t width,
                                        std::int32_t height, std::uint16_t bitCount, int stretch);
  // Puts a converted picture into a prepared image and clears its AND bits. 1 or 0.
  int FillImage(IconImage& image, const PackedDib* dib, int stretch);
  // Reads the bitmap at `path` and fills the image from it. 1 or 0.
  int LoadAndFill(const std::string& path, IconImage& image, int stretch);

  // --- Transparency ---------------------------------------------------------------------
  // Sets (on != 0) or clears one bit of a 1-bit plane; the row counts from the top.
  static void SetMaskBit(std::uint8_t* plane, std::int32_t width, std::int32_t height,
                         std::int32_t column, std::int32_t row, int on);
  // Makes the colour `color` (a COLORREF; 0 means the colour at column, row) transparent.
  // Returns 1.
  int ApplyTransparency(IconImage& image, std::int32_t column, std::int32_t row,
                        std::uint32_t color);

  // --- Icon files -----------------------------------------------------------------------
  // Writes the first `count` images of the set as an .ico file; an IconWriteResult.
  int WriteIconFile(const IconSet& set, const std::string& path);
  // The 6-byte file header as three 2-byte writes; 1 on success, 0 at the first failure.
  static int WriteIconHeader(WritableFile& file, std::uint16_t count);
  // Offset of image i from the start of the file.
  static std::uint32_t ImageOffset(const IconSet& set, std::uint32_t i);

  MessageHost& Host() { return m_host; }
  FileSystem& Files() { return m_files; }

  // The DIB returned by the latest successful LoadBitmapFile; not owned. Null until then,
  // and null again once LoadAndFill has released that DIB.
  const PackedDib* m_lastDib = nullptr;
  // The bitmap being converted; the colour census reads it again by this path.
  std::string m_sourcePath;

 private:
  MessageHost& m_host;
  FileSystem& m_files;
};

}  // namespace orvalen
