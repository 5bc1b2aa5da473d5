// The engine object, the facade that the dialogs and the conversion job use: reads bitmaps
// (showing the reader's errors), lays out, fills and masks icon images, and writes icon
// files. The work itself is done by free functions that show nothing: the reader
// (format/bitmap_reader.h), the census and colour table (convert/color_census.h,
// convert/color_table.h) and the writer (format/icon_file_writer.h). One lives in each
// options dialog (and in each command-line conversion).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "convert/message_host.h"
#include "format/bitmap_reader.h"
#include "format/icon_file_writer.h"
#include "format/icon_image.h"
#include "format/packed_dib.h"

namespace orvalen {

class CIconBuilder {
 public:
  explicit CIconBuilder(MessageHost& host, FileSystem& files = DefaultFileSystem());
  virtual ~CIconBuilder() = default;
  CIconBuilder(const CIconBuilder&) = delete;
  CIconBuilder& operator=(const CIconBuilder&) = delete;

  // --- Reading bitmaps ------------------------------------------------------------------
  // The reader's work is done by format/bitmap_reader.h; these show its error as a message
  // (the path as caption) once the file is closed, an allocation that failed included.
  //
  // Reads a .bmp file into a new DIB. On failure shows the reader's message and returns
  // null.
  std::unique_ptr<PackedDib> LoadBitmapFile(const std::string& path);
  // Makes every check of LoadBitmapFile, the file's size against its headers included,
  // without reading the pixel rows: gives the header that the DIB read would have, or
  // shows the same message and gives nothing.
  std::optional<BitmapInfoHeader> CheckBitmapFile(const std::string& path);
  using PixelSelection = orvalen::PixelSelection;
  using PixelSelector = orvalen::PixelSelector;
  // Reads the bitmap at `path` as LoadBitmapFile does, with every check and message, but
  // keeps only the pixels that `select` picks (see ReadBitmapPixels).
  std::unique_ptr<PackedDib> LoadBitmapPixels(const std::string& path, const PixelSelector& select);

  // --- Icon images ----------------------------------------------------------------------
  // Lays out a blank, zero-filled block for the image's width, height and bitCount.
  void PrepareImage(IconImage& image);
  // Writes the colour table of the scratch header block (header + 256 entries) for the
  // target depth named in its header and the source's depth. An 8-bit table of a source of
  // another depth lists the colours of the bitmap at m_sourcePath.
  void BuildColorTable(std::uint8_t* scratchBlock, const PackedDib& source);
  // Converts a DIB to the given size and depth, copied or stretched. Null on failure.
  std::unique_ptr<PackedDib> ConvertDib(const PackedDib& source, std::int32_t width,
                                        std::int32_t height, std::uint16_t bitCount, int stretch);
  // Puts a converted picture into a prepared image and clears its AND bits. False, and the
  // image as it was, when the picture cannot be converted.
  [[nodiscard]] bool FillImage(IconImage& image, const PackedDib* dib, int stretch);
  // Reads the bitmap at `path` and fills the image from it. False when the bitmap cannot be
  // read (the reader has said why) or converted, memory running out included.
  [[nodiscard]] bool LoadAndFill(const std::string& path, IconImage& image, int stretch);

  // --- Transparency ---------------------------------------------------------------------
  // Sets (on != 0) or clears one bit of a 1-bit plane; the row counts from the top.
  static void SetMaskBit(std::uint8_t* plane, std::int32_t width, std::int32_t height,
                         std::int32_t column, std::int32_t row, int on);
  // Makes the colour `color` (a COLORREF; 0 means the colour at column, row) transparent.
  // Without memory for the work, the image stays unmasked.
  void ApplyTransparency(IconImage& image, std::int32_t column, std::int32_t row,
                         std::uint32_t color);

  // --- Icon files -----------------------------------------------------------------------
  // Writes the first `count` images of the set as an .ico file, each block as it lies in
  // memory but for biSizeImage, which the file holds as 0.
  [[nodiscard]] IconWriteStatus WriteIconFile(const IconSet& set, const std::string& path);

  MessageHost& Host() { return m_host; }
  FileSystem& Files() { return m_files; }

  // The bitmap being converted, set by LoadAndFill; BuildColorTable hands it to the colour
  // census, which reads the file again.
  std::string m_sourcePath;

 private:
  MessageHost& m_host;
  FileSystem& m_files;
};

}  // namespace orvalen
