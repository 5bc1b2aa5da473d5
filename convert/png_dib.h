// A PNG picture as the classic road takes a picture: a bitmap file whose DIB has the
// 40-byte header and 32-bit BI_RGB pixels (straight alpha in each pixel's fourth byte),
// bottom row first. PngAsBitmapFiles shows every PNG file it opens as such a bitmap file,
// so the classic reader, the colour census and the options dialog read a PNG row exactly as
// they read a bitmap, and nothing of theirs has to know about PNG.
//
// The bitmap file is never made whole: its rows are decoded from the PNG when they are
// read, a band at a time within the picture budget. A bitmap is read bottom row first, so
// each band is decoded from the PNG's start and only that band kept: reading the whole
// file costs a decode per band, never the whole picture in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// The bytes of the bitmap file's headers: the file header and the 40-byte info header.
inline constexpr std::uint32_t kPngBitmapHeadersBytes = 14 + 40;

// The bitmap file that the PNG picture `source` reads as, its rows decoded on demand in
// bands of at most `budget.bytesHeld` bytes. A read that meets damaged image data fails;
// one that the budget refuses (an interlaced picture too large to gather) throws
// std::bad_alloc.
std::unique_ptr<ReadableFile> PngAsBitmapFile(std::unique_ptr<PictureSource> source,
                                              const PictureBudget& budget = kPictureBudget);

// A file layer over another that opens every PNG file as the bitmap file it reads as.
// Other files, and PNG files whose headers do not make a picture, are opened as they are
// (the bitmap reader then says they are not bitmaps); a PNG picture too large to read
// throws std::bad_alloc, which the reader's callers show as the allocation message.
// Nothing is kept between opens: each open reads the file as it is now. Writing goes
// straight through.
class PngAsBitmapFiles : public FileSystem {
 public:
  explicit PngAsBitmapFiles(FileSystem& files, const PictureBudget& budget = kPictureBudget)
      : m_files(files), m_budget(budget) {}

  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override {
    return m_files.CreateReplacing(path);
  }
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    return m_files.IdentityOf(path);
  }

  // The facts of the PNG picture at `path` when the latest file opened there was one, read
  // again from the file: its size, and whether a pixel is less than opaque (which reads the
  // picture up to the first such pixel, a band at a time). Nothing when it is no longer a
  // PNG picture that reads.
  struct PngFacts {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
  };
  std::optional<PngFacts> LatestPng(const std::string& path) const;

 private:
  FileSystem& m_files;
  PictureBudget m_budget;
  std::string m_latestPngPath;  // the path of the latest PNG file opened
};

}  // namespace orvalen
