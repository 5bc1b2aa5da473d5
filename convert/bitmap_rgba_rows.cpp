/*
 * Turns a bitmap file into straight RGBA rows, top row first, for a sink. A plain bitmap is read
 * in bands of about 4 MiB through the builder's pixel selector, so only one band is held at a
 * time. A bitmap read through its twin is loaded whole, once its size has passed
 * kMaxWholeTwinBytes. A 32-bit picture is first scanned band by band to settle whether its fourth
 * bytes are alpha, so that every band follows one rule.
 */
#include "convert/bitmap_rgba_rows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

#include "convert/dib_rgba_rows.h"
#include "convert/error_texts.h"
#include "format/twin_reader.h"

namespace orvalen {
namespace {

// A band holds about this many bytes of pixel rows.
constexpr std::uint64_t kBandBytes = std::uint64_t{4} << 20;

// Rows [first, first + count) of the bitmap, counted from the top, every column.
std::unique_ptr<PackedDib> ReadBand(CIconBuilder& builder, const std::string& path,
                                    std::int32_t first, std::int32_t count) {
  // The selector gets the stored size. Rows past the bottom are dropped, so the last band may be
  // short and a band starting at or past the height selects none.
  return builder.LoadBitmapPixels(path, [&](std::int32_t width, std::int32_t height) {
    CIconBuilder::PixelSelection band;  // rows and columns counted from the top left
    band.rows.resize(static_cast<std::size_t>(std::max(0, std::min(count, height - first))));
    std::iota(band.rows.begin(), band.rows.end(), first);
    band.columns.resize(static_cast<std::size_t>(std::max(0, width)));
    std::iota(band.columns.begin(), band.columns.end(), 0);
    return band;
  });
}

// This is also false when no stored header can be read, which sends the file down the band path.
bool IsReadThroughTwin(CIconBuilder& builder, const std::string& path) {
  const std::optional<BmpHeader> stored = StoredBmpHeader(builder.Files(), path);
  return stored && !IsReadAsStored(*stored);
}

// A bitmap read through its twin, whole: its data is decoded once, where each band would
// decode it again from the start.
bool ReadTwinRgbaRows(CIconBuilder& builder, const std::string& path, const RgbaRowSink& sink) {
  const std::unique_ptr<PackedDib> twin = builder.LoadBitmapFile(path);
  if (!twin) return false;
  ReadDibRgbaRows(*twin, DibCarriesAlpha(*twin), sink);
  return true;
}

}  // namespace

bool CanReadBitmapRgbaRows(CIconBuilder& builder, const std::string& path,
                           const BitmapInfoHeader& header) {
  // For example, a twin 4096 pixels wide at 32 bits has a 16384-byte stride, so up to 2048 rows
  // fit in 32 MiB.
  const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(std::int64_t{header.biHeight}));
  if (static_cast<std::uint64_t>(RowStride(header)) * rows <= kMaxWholeTwinBytes ||
      !IsReadThroughTwin(builder, path)) {
    return true;
  }
  builder.Host().Show(Message::OutOfMemory, path, MessageKind::Plain);
  return false;
}

bool ReadBitmapRgbaRows(CIconBuilder& builder, const std::string& path,
                        const BitmapInfoHeader& header, const RgbaRowSink& sink) {
  const auto width = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::abs(std::int64_t{header.biWidth}), INT32_MAX));
  const auto height = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::abs(std::int64_t{header.biHeight}), INT32_MAX));
  if (!CanReadBitmapRgbaRows(builder, path, header)) return false;
  if (IsReadThroughTwin(builder, path)) return ReadTwinRgbaRows(builder, path, sink);

  const std::uint64_t rowBytes = std::max<std::uint64_t>(1, std::uint64_t{4} * width);
  // For example, 1000 pixels wide is 4000 bytes a row, so a band holds 1048 rows. A row wider than
  // 4 MiB still gets a band of one row.
  const auto bandRows =
      static_cast<std::int32_t>(std::clamp<std::uint64_t>(kBandBytes / rowBytes, 1, INT32_MAX));

  bool keepAlpha = false;
  if (header.biBitCount == 32) {
    // This stops at the first band that shows alpha. A picture whose fourth bytes are all 0 is
    // read in full here and again below.
    for (std::int32_t first = 0; first < height && !keepAlpha; first += bandRows) {
      const std::unique_ptr<PackedDib> band = ReadBand(builder, path, first, bandRows);
      if (!band) return false;
      keepAlpha = DibCarriesAlpha(*band);
    }
  }
  for (std::int32_t first = 0; first < height; first += bandRows) {
    const std::unique_ptr<PackedDib> band = ReadBand(builder, path, first, bandRows);
    if (!band) return false;
    ReadDibRgbaRows(*band, keepAlpha, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
      // ReadDibRgbaRows counts y from the band's top, so adding first gives the picture's row.
      sink(static_cast<std::uint32_t>(first) + y, rgba);
    });
  }
  return true;
}

}  // namespace orvalen
