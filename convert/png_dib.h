// A PNG picture as the classic road takes a picture: a bitmap file in memory whose DIB has
// the 40-byte header and 32-bit BI_RGB pixels (straight alpha in each pixel's fourth byte),
// bottom row first. PngAsBitmapFiles shows every PNG file it opens as such a bitmap file,
// so the classic reader, the colour census and the options dialog read a PNG row exactly as
// they read a bitmap, and nothing of theirs has to know about PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"

namespace orvalen {

// The most pixel bytes a PNG picture becomes: 64 MiB, a 4096 x 4096 picture. A larger
// picture is refused before its pixels are allocated.
inline constexpr std::uint64_t kMaxPngBitmapPixelBytes = std::uint64_t{64} << 20;

struct PngBitmapFile {
  std::vector<std::uint8_t> bytes;  // file header, 40-byte info header, the rows
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool hasAlpha = false;  // some pixel is less than fully opaque
};

enum class PngBitmapError {
  NotPng,    // the bytes do not start with the PNG signature
  Damaged,   // a PNG file that does not decode
  TooLarge,  // the pixels would pass kMaxPngBitmapPixelBytes
};

// The bitmap file that `png` becomes. Its size is computed in 64 bits from the PNG's
// header and checked before anything is allocated for the pixels.
Expected<PngBitmapFile, PngBitmapError> PngToBitmapFile(std::span<const std::uint8_t> png);

// A file layer over another that opens every PNG file as the bitmap file it becomes.
// Other files, and PNG files that do not decode, are opened as they are (the bitmap
// reader then says they are not bitmaps); a PNG picture too large to hold throws
// std::bad_alloc, which the reader's callers show as the allocation message. Writing
// goes straight through.
class PngAsBitmapFiles : public FileSystem {
 public:
  explicit PngAsBitmapFiles(FileSystem& files) : m_files(files) {}

  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override {
    return m_files.CreateReplacing(path);
  }
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    return m_files.IdentityOf(path);
  }

  // The facts of the PNG picture at `path` when the latest file opened there was one.
  struct PngFacts {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
  };
  std::optional<PngFacts> LatestPng(const std::string& path) const;

 private:
  FileSystem& m_files;
  // The latest PNG file opened, converted once for the several reads of one conversion
  // (header check, pixels, colour census); keyed by its path and its size on disk.
  std::string m_latestPath;
  std::uint64_t m_latestSize = 0;
  std::shared_ptr<const PngBitmapFile> m_latest;
};

}  // namespace orvalen
